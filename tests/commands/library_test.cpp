// The load sequence and the library initialisation, on a machine and library made in each test.
#include "CommandFixture.h"
#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Scene.h"
#include "api/UniformRandom.h"

namespace {

using commands::CommandLibrary;

// Modules and manifest entries come from the two maps instead of the disk. The hooks search the
// maps at each call, so a test can add or replace a file between two loads. A missing key gives
// nullopt, which stands for a file or entry that does not exist.
class LibraryTest : public apitest::ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        machine.hooks.print = [this](const std::string& line) { printed.push_back(line); };
        machine.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
        machine.hooks.lookupFile = [this](const std::string& key) -> std::optional<std::string> {
            auto it = manifest.find(key);
            if (it == manifest.end()) return std::nullopt;
            return it->second;
        };
    }

    vm::Machine machine;
    // The keys differ in form: manifest maps a module key such as "module/Animation" to a path
    // with its extension, while files is keyed by the path without the extension.
    std::map<std::string, std::string> files, manifest;
    std::vector<std::string> printed;
};

// The clock value 1700000123.75 must lose its fraction and give the seed 1700000123. Five draws
// are compared with a generator made from that seed, as a single equal draw would say less.
TEST_F(LibraryTest, LoadSeedsTheRandomSourceWithWholeSecondsOrTheGivenSeed) {
    clock_ = 1'700'000'123.75;
    CommandLibrary library(machine, api());
    library.load();
    auto expected = kova::seededUniform(1'700'000'123);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(api().uniform(), expected());

    CommandLibrary::Services s;
    s.seed = 42;
    // The same machine and api are used again. A new library object has not loaded yet, so its
    // load runs and the given seed replaces the one taken from the clock.
    CommandLibrary seeded(machine, api(), s);
    seeded.load();
    auto fixed = kova::seededUniform(42);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(api().uniform(), fixed());
}

// Loading once is a property of each library object, so the second load must be called on the same
// object to test it.
TEST_F(LibraryTest, LoadDefinesTheHandlersAndTheTimerKindOnce) {
    CommandLibrary library(machine, api());
    EXPECT_FALSE(library.loaded());
    library.load();
    EXPECT_TRUE(library.loaded());
    for (const char* h : {"HBX_SETDEFAULTARGU", "HBX_DELDEFAULTARGU", "HBX_STOP", "HBX_WAIT", "HBX_GOTOBOOKMARK",
                          "HBX_TIMER", "HBX_TIMER_EXIT", "HBX_SAVEVARFLUSH", "HBX_FULLSCREENSWITCH", "HBX_APP_EXIT"})
        EXPECT_NE(machine.handlers.find(h), nullptr) << h;
    EXPECT_NE(api().handlerKinds().find("timerMacro"), nullptr);
    bool replaced = false;
    // The replacement is bound between the two loads and then called directly. If the second load
    // bound the handlers again, the original would run and the flag would stay false.
    machine.handlers.set("HBX_WAIT", [&replaced](vm::Machine&) { replaced = true; });
    library.load();
    (*machine.handlers.find("HBX_WAIT"))(machine);
    EXPECT_TRUE(replaced) << "a second load rebinds nothing: the replacement stays";
}

// Four states are tried in turn: not listed, listed but unreadable, readable, and readable but
// malformed. Each block makes a new library, because a second load on the same one would do
// nothing.
TEST_F(LibraryTest, TheAnimationModuleIsOpenedWhenListedAndIgnoredSilentlyOtherwise) {
    {
        CommandLibrary library(machine, api());
        library.load();
        EXPECT_TRUE(printed.empty()) << "no entry: nothing said";
    }
    // Only the manifest knows the module at this point. The files map has no text for it, so the
    // read hook returns nullopt.
    manifest["module/Animation"] = "module/anim.hbc";
    {
        CommandLibrary library(machine, api());
        library.load();
        EXPECT_EQ(machine.macro("Animation"), nullptr);
        EXPECT_TRUE(printed.empty()) << "a module that cannot be read: nothing said, " << printed.front();
    }
    // The key has no extension although the manifest says "module/anim.hbc", because the read hook
    // is asked for the path without it.
    files["module/anim"] = "#hbc 1\nmacro 프로젝트효과\n  set 효과 = 1\nend\n";
    {
        CommandLibrary library(machine, api());
        library.load();
        EXPECT_NE(machine.macro("프로젝트효과"), nullptr);
        // Opening the module registers an entry under the name "Animation" besides the macro
        // defined in its text.
        EXPECT_NE(machine.macro("Animation"), nullptr);
    }
    files["module/anim"] = "#hbc 1\nmacro 깨짐\n  set = \nend\n";
    // The module opened from the earlier text is dropped first, so that the next load has to deal
    // with the malformed one.
    machine.dropModules("anim");
    {
        CommandLibrary library(machine, api());
        library.load();
        EXPECT_TRUE(printed.empty()) << "a module that does not parse: nothing said, " << printed.front();
    }
    // Silence in the blocks above could also mean that the print hook was left muted after a
    // failed load. A line sent through it by hand must arrive, and must be the only one.
    machine.hooks.print("after");
    EXPECT_EQ(printed, std::vector<std::string>{"after"}) << "the console is back";
}

// The two services only record what they are given, which lets the test compare the order of the
// calls: both records are stored before one of them is selected.
TEST_F(LibraryTest, InitSetsTheMachineStoresBothRecordsSelectsTalkAndMakesANewScene) {
    std::vector<std::string> calls;
    std::map<std::string, nlohmann::json> configs;
    CommandLibrary::Services s;
    s.SetConfig = [&](const std::string& id, const nlohmann::json& c) {
        calls.push_back("SetConfig " + id);
        configs[id] = c;
    };
    s.UseConfig = [&](const std::string& id) { calls.push_back("UseConfig " + id); };
    CommandLibrary library(machine, api(), s);
    library.load();
    auto before = kova::Scene::create(api());
    auto node = kova::Node::create(api(), "old");
    api().AttachDisplay(node);
    library.init();
    EXPECT_EQ(api().XVM, &machine);
    EXPECT_EQ(calls, (std::vector<std::string>{"SetConfig 독백", "SetConfig 대화", "UseConfig 대화"}));
    // Index 1 is the talk record, and 1280 by 720 is the screen size that the initialisation is
    // expected to pass on.
    EXPECT_EQ(configs["대화"], commands::defaultDialogConfigs(1280, 720)[1].second);
    ASSERT_NE(api().scene(), nullptr);
    EXPECT_NE(api().scene(), before) << "a new scene replaces the running one";
    EXPECT_EQ(api().FindNode("old"), nullptr) << "the old scene's exit emptied the display registry";
    library.init();
    // One initialisation makes three calls, two SetConfig and one UseConfig, so two make six.
    // Unlike a load, an initialisation is not limited to once.
    EXPECT_EQ(calls.size(), 6u) << "each initialisation stores both records again";
}

// The positions and sizes follow the screen with a margin of 10: for 1280 by 720, y is 720 - 10 =
// 710, the width 1280 - 20 = 1260 and the height 720 - 20 = 700.
TEST(DialogDefaults, TheTwoRecordsFieldByField) {
    auto records = commands::defaultDialogConfigs(1280, 720);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].first, "독백");
    EXPECT_EQ(records[1].first, "대화");
    const nlohmann::json cursor = {{"anim", ""}, {"width", 20}, {"height", 10}, {"color", {255, 255, 255, 255}}};
    const nlohmann::json monologue = {
        {"x", 10}, {"y", 710}, {"width", 1260}, {"height", 700},
        {"background_color", {60, 60, 60, 122}}, {"text_color", {255, 255, 255, 255}},
        {"text_rate", 0.02}, {"keyName", 59}, {"lineGap", 0}, {"effect", ""}, {"effectSec", 0.25},
        {"appearAnim", ""}, {"disappearAnim", ""}, {"cursor", cursor},
    };
    EXPECT_EQ(records[0].second, monologue);
    // The talk record is the monologue with a lower window, a text animation field and a name
    // window. The name window's y is 720 - 270 = 450.
    nlohmann::json talk = monologue;
    talk["height"] = 250;
    talk["text_anim"] = "";
    talk["name"] = {{"text_align", "화면중앙"}, {"text_size", 30}, {"x", 10}, {"y", 450},
                    {"background_color", {60, 60, 60, 122}}, {"text_color", {255, 255, 255, 255}}};
    EXPECT_EQ(records[1].second, talk);
    // A second size shows that the values are computed and not fixed: 600 - 10 = 590, 800 - 20 =
    // 780, 600 - 20 = 580, and 600 - 270 = 330 for the name window.
    auto small = commands::defaultDialogConfigs(800, 600);
    EXPECT_EQ(small[0].second["y"], 590);
    EXPECT_EQ(small[0].second["width"], 780);
    EXPECT_EQ(small[0].second["height"], 580);
    EXPECT_EQ(small[1].second["name"]["y"], 330);
}

}  // namespace
