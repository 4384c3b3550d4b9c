// The game's library taking over: its real module "KovaLib.hbc" opened through "스크립트", the
// machine's openLibrary hook handing it to KovaLib over the engine's library, as the player does.
#include <fstream>
#include <sstream>

#include "FakeAndroid.h"
#include "PictureCommandFixture.h"
#include "api/Api.h"
#include "api/UniformRandom.h"
#include "api/nodes/Node.h"
#include "commands/Args.h"
#include "lib/KovaLib.h"

#include <tuple>
#include <variant>

namespace {

// Opens the real module file through the script command and checks what changes when the game's
// library takes over from the engine's. The module's text goes into the fixture's file table, and
// the openLibrary hook builds the game's library on the first open and reuses it afterwards. The
// tests set up state before the takeover, such as a pending download, a timer or a touch area,
// then look at which library answers. The fake Android device shows that through the requests it
// records. If the module file cannot be read, the text is simply empty.
std::string readGameModule() {
    std::ifstream in(std::string(KOVA_SOURCE_DIR) + "/game/module/KovaLib.hbc", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReplacementLibraryTest : public commandtest::PictureCommandTest {
protected:
    // Order matters here: the base set-up comes first because the machine and the file table are
    // used right after it, and the hook must be in place before a test opens the module.
    void SetUp() override {
        PictureCommandTest::SetUp();
        files["KovaLib.hbc"] = readGameModule();
        vm().hooks.openLibrary = [this](vm::Machine&, const std::string& name, bool first) {
            ASSERT_EQ(name, kovalib::kLibraryName);
            // Built once and kept, so a later open reaches the same object with its state; "first"
            // tells it whether this open is the one that takes over.
            if (!game) game = kovalib::makeKovaLib(library());
            game->open(first);
            ++opens;
        };
        // 이미지수정 forwards to a handler that is absent until the takeover. 받기끝 rises only when a
        // download wait is resumed, and 광고횟수 each time the ad macro runs.
        module("m.hbx",
               "macro 이미지수정\n  handler HBX_IMAGEedit\nend\n"
               "macro 받기\n  set 받음 = 확장파일다운로드()\n  set 받기끝 = 받기끝 + 1\nend\n"
               "macro 광고끝\n  set 광고횟수 = 광고횟수 + 1\nend\n");
        vm().OpenHBX("m.hbx");
        // Drops whatever set-up recorded, so the tests compare only the calls made by their own
        // opens.
        configs.clear();
    }
    // The text window's records as the player hands them over, with each call noted.
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s = PictureCommandTest::services();
        s.device = android;
        s.seed = kSeed;
        // The lambdas take a copy of this pointer because s is a local that is gone once it has
        // been returned.
        kova::Dialog* dialog = s.dialog;
        // The id is noted before the record is parsed, so a record that fails to parse still
        // appears in configs, while the window is left as it was.
        s.SetConfig = [this, dialog](const std::string& id, const nlohmann::json& record) {
            configs.push_back(id);
            auto config = kova::DialogConfig::fromJson(record);
            ASSERT_TRUE(std::holds_alternative<kova::DialogConfig>(config));
            dialog->SetConfig(id, std::make_shared<kova::DialogConfig>(std::get<kova::DialogConfig>(std::move(config))));
        };
        s.UseConfig = [this, dialog](const std::string& id) {
            // The prefix tells a switch from a stored record in the same list, which also keeps
            // the order of both.
            configs.push_back("use " + id);
            dialog->UseConfig(id);
        };
        return s;
    }
    kova::Dialog& dialog() { return *library().context().dialog; }
    void takeOver() { runBody("  call 스크립트(파일명=\"KovaLib.hbc\", 실행=\"아니오\")\n"); }

    static constexpr std::uint64_t kSeed = 7;
    std::shared_ptr<commandtest::FakeAndroid> android = std::make_shared<commandtest::FakeAndroid>();
    // Empty until the first open. As a member of the derived fixture it is destroyed before the
    // base fixture's members, the engine's library among them.
    std::unique_ptr<commands::ReplacementLibrary> game;
    std::vector<std::string> configs;
    int opens = 0;
};

// The macro exists but its handler does not, so the call fails inside the macro; the calling
// thread still reaches its next statement.
TEST_F(ReplacementLibraryTest, TheImageEditCommandBeforeTheTakeoverFailsPrintedAndTheThreadGoesOn) {
    runBody("  call 이미지수정(아이디=\"a\")\n  set 간다 = 1\n");
    EXPECT_TRUE(printedLine("attempt to call a nil value (global 'HBX_IMAGEedit')"));
    EXPECT_EQ(num("간다"), 1);
}

TEST_F(ReplacementLibraryTest, EveryOpenRunsTheInitialisationAndOnlyTheFirstTakesOver) {
    takeOver();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(configs, (std::vector<std::string>{"독백", "대화", "use 대화"}));
    auto firstScene = api().scene();

    // The game's library holds an ad macro; a second open keeps its state and only initialises.
    runBody("  call 벙글광고표기(매크로=\"광고끝\")\n");
    configs.clear();
    takeOver();
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(configs, (std::vector<std::string>{"독백", "대화", "use 대화"}));
    EXPECT_NE(api().scene(), firstScene) << "a new scene";
    // The ad macro was stored in the game's library after the first open. Had the second open
    // taken over again, that state would be lost and the count would stay 0.
    android->adEnded(12);
    frames(2);
    EXPECT_EQ(num("광고횟수"), 1) << "the second open did not take over again";
}

TEST_F(ReplacementLibraryTest, TheTakeoverSeedsTheRandomSourceAgain) {
    // Moves the source away from its start; without these draws, matching a fresh generator would
    // not prove that it was seeded again.
    for (int i = 0; i < 5; ++i) api().uniform();
    takeOver();
    auto fresh = kova::seededUniform(kSeed);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(api().uniform(), fresh()) << i;
}

TEST_F(ReplacementLibraryTest, TheTakeoverOpensTheProjectModuleUnlessItIsOpenAlready) {
    // Each answer is a key of the file table with ".hbc" added: "module/anim.hbc" stands for the
    // entry "module/anim", and "KovaLib.hbc.hbc" for "KovaLib.hbc".
    vm().hooks.lookupFile = [](const std::string& key) -> std::optional<std::string> {
        if (key == "module/Animation") return std::string("module/anim.hbc");
        if (key == "module/KovaLib.hbc") return std::string("KovaLib.hbc.hbc");
        return std::nullopt;
    };
    files["module/anim"] = "#hbc 1\nmacro 흔들기\n  set 판 = \"프로젝트\"\nend\n";
    files["KovaLib.hbc"] = readGameModule();

    // Not open yet: the takeover opens it.
    takeOver();
    // Only the project module defines this macro here, so 판 is set only if the takeover opened it.
    runBody("  call 흔들기()\n");
    EXPECT_EQ(var("판"), vm::Value("프로젝트"));
}

TEST_F(ReplacementLibraryTest, AProjectModuleOpenedBeforeTheTakeoverIsNotOpenedAgain) {
    vm().hooks.lookupFile = [](const std::string& key) -> std::optional<std::string> {
        if (key == "module/Animation") return std::string("module/anim.hbc");
        if (key == "module/KovaLib.hbc") return std::string("KovaLib.hbc.hbc");
        return std::nullopt;
    };
    files["module/anim"] = "#hbc 1\nmacro 흔들기\n  set 판 = \"프로젝트\"\nend\n";
    vm().OpenHBX("Animation");
    module("mine.hbx", "macro 흔들기\n  set 판 = \"게임\"\nend\n");
    // Opened after Animation, so its 흔들기 replaces the project's. If the takeover opened Animation
    // again, the project's version would return and 판 would read "프로젝트".
    vm().OpenHBX("mine.hbx");
    takeOver();
    runBody("  call 흔들기()\n");
    EXPECT_EQ(var("판"), vm::Value("게임")) << "the project module was not registered again over the game's macro";
}

TEST_F(ReplacementLibraryTest, TheEngineLibrarysModuleStateIsNotCarriedOver) {
    // A download and an ad are pending in the engine's library.
    vm().call("받기");
    runBody("  call 벙글광고표기(매크로=\"광고끝\")\n");
    takeOver();

    // Both answers arrive after the takeover and so reach a library that stored no ad macro and
    // waits for no download.
    android->adEnded(5);
    android->downloadEnded(4);
    frames(80);
    EXPECT_EQ(num("광고횟수"), 0) << "the game's library answers, and it stored no ad";
    EXPECT_EQ(num("받기끝"), 0) << "the engine's pending download is not resumed";

    // Counting requests shows whether a wait is pending: a library that already waits refuses the
    // call and sends nothing, so exactly one more request means a fresh state.
    const size_t sent = android->calls.size();
    vm().call("받기");
    EXPECT_EQ(android->calls.size(), sent + 1) << "the game's library has no pending wait";
}

TEST_F(ReplacementLibraryTest, ATimerInstalledBeforeTheTakeoverReachesTheNewHandlers) {
    module("t.hbx", "macro 틱\n  call 받기()\nend\n");
    vm().OpenHBX("t.hbx");
    vm().call("받기");  // the engine's library now refuses further downloads
    runBody("  call 타이머(아이디=\"t\", 매크로=\"틱\", 시간=0.5, 횟수=1)\n");
    takeOver();
    const size_t sent = android->calls.size();
    // 40 frames are 0.67 s, enough for the single firing at 0.5 s. With the old handlers the
    // download would be refused and the count would not move.
    frames(40);
    EXPECT_EQ(android->calls.size(), sent + 1) << "the firing's download went to the game's library";
    EXPECT_FALSE(printedLine("ignored, an Android wait is in progress"));
}

// The takeover's new scene takes the area off the screen; its handler, fired after it, still reaches
// handlers by name only.
TEST_F(ReplacementLibraryTest, ATouchHandlerInstalledBeforeTheTakeoverReachesTheNewHandlers) {
    module("tap.hbx", "macro 탭\n  label 영역\n  call 받기()\n  return 0\nend\n");
    vm().OpenHBX("tap.hbx");
    vm().call("받기");  // the engine's library now refuses further downloads
    runBody("  call 터치영역(아이디=\"area\", 위치=\"0,720\", 크기=\"1280,720\", 북마크이동=\"영역\")\n");
    // This reference keeps the node alive after the new scene has dropped it from the screen.
    const std::shared_ptr<kova::Node> area = api().FindNode("area");
    ASSERT_TRUE(area && area->onTouchUp);
    takeOver();
    const size_t sent = android->calls.size();
    // Clears earlier messages, so a refusal found below can only come from this tap.
    printed.clear();
    // Called directly, because real touch input no longer reaches an area that is off the screen.
    area->onTouchUp(std::nullopt, *area);
    frames(1);
    EXPECT_EQ(android->calls.size(), sent + 1) << "the tap's download went to the game's library";
    EXPECT_FALSE(printedLine("ignored, an Android wait is in progress")) << ::testing::PrintToString(printed);
}

TEST_F(ReplacementLibraryTest, InterfaceNodesTakeTheGamesZOrders) {
    const std::string file = picture("image/b.png", {200, 0, 0, 255}, {0, 0, 200, 255});
    // Shared by the compared images, so that a difference between their fields can only come from
    // the command used.
    const std::string args = "파일명=\"" + file + "\", x=100, y=50, 크기=\"0.5,2\", 투명도=128, GUI=\"예\"";
    runBody("  call 이미지(아이디=\"before\", " + args + ")\n  call 텍스트(아이디=\"text0\", 텍스트=\"글\", GUI=\"예\")\n");
    takeOver();
    runBody("  call 이미지(아이디=\"image\", " + args + ")\n  call 이미지수정(아이디=\"edit\", " + args +
            ")\n  call 텍스트(아이디=\"text\", 텍스트=\"글\", GUI=\"예\")\n"
            "  call 이미지(아이디=\"plain\", 파일명=\"" + file + "\")\n");
    auto image = api().FindNode("image"), edit = api().FindNode("edit"), text = api().FindNode("text");
    ASSERT_TRUE(image && edit && text) << ::testing::PrintToString(printed);
    EXPECT_EQ(image->zOrder, kovalib::kImageZ);
    EXPECT_EQ(image->touchPriority, commands::GUI_PRIORITY);
    EXPECT_EQ(text->zOrder, kovalib::kTextZ);
    EXPECT_EQ(edit->zOrder, kovalib::kImageEditZ);
    EXPECT_EQ(edit->touchPriority, commands::GUI_PRIORITY);
    // "이미지수정" is "이미지" in every other field.
    auto fields = [](const kova::Node& n) {
        return std::tuple(n._x, n._y, n.scaleX, n.scaleY, n.opacity, n.anchorX, n.anchorY, n.type, n.visible);
    };
    EXPECT_EQ(fields(*edit), fields(*image));
    EXPECT_EQ(api().FindNode("plain")->zOrder, 0) << "only GUI \"예\" takes the interface layer";
}

TEST_F(ReplacementLibraryTest, TheTakeoverReturnsTheTwoDefaultRecordsAndLeavesOtherIds) {
    // Edits a copy, so the record the window holds stays untouched until SetConfig replaces it.
    auto changed = std::make_shared<kova::DialogConfig>(*dialog().config("대화"));
    changed->text_rate = 0.5;
    dialog().SetConfig("대화", changed);
    auto other = std::make_shared<kova::DialogConfig>(*dialog().config("대화"));
    dialog().SetConfig("다른창", other);
    takeOver();
    EXPECT_EQ(dialog().config("대화")->text_rate, 0.02) << "back to its default";
    // Compares pointers, so the takeover must leave the very same record in place, not an equal
    // one.
    EXPECT_EQ(dialog().config("다른창"), other) << "another id is unchanged";
}

}  // namespace
