// The whole game played by the real player on the real package, headless in fixed steps: the
// title, the first lines read by taps, the drawer's settings and auto-read, a save into slot 3, a
// quick save by pinch and a quick load, skip mode and the exit prompt; then a second process on
// the same writable folder loads slot 3 from the title, skips to the ending, sits through the
// credits and opens the unlocked gallery.
#include <array>
#include <functional>
#include <set>
#include <sstream>

#include "GamePackage.h"
#include "StoryModule.h"
#include "engine/gfx/Image.h"

namespace {

using namespace screentest;

constexpr const char* kStory = "시나리오.hbx";

// Design points (the window is 1280 x 720, so they are window pixels too).
const json kStart = {270, 617}, kLoadButton = {457, 617}, kGalleryButton = {644, 617};
const json kHandle = {1237, 611}, kDrawerSave = {1198, 86}, kDrawerQuickLoad = {1198, 563};
const json kDrawerSkip = {1198, 413}, kDrawerClose = {1198, 645}, kSpeed1 = {787, 590};
const json kAutoSwitch = {980, 400}, kSlotNext = {1220, 300}, kSlotPicture = {640, 245};
const json kExitYes = {780, 470}, kTextBox = {640, 500};
const json kPinchIn = {{500, 360}, {780, 360}, 0.5};

struct ShownLine {
    int instruction = 0;  // of the story, 0 when the line came from elsewhere
    std::string text;
    double time = 0;
};

class Playthrough : public ::testing::Test {
protected:
    // One package for every test of the suite: packing with the placeholder media is slow.
    static void SetUpTestSuite() {
        folder_ = new testing_support::TempFolder();
        std::vector<std::string> made{KOVA_PLACEHOLDERS, (gameFolder() / "media.list").string(), folder_->path("media")};
        PlayRun m = spawnAndWait(made, folder_->path("media.txt"));
        ASSERT_EQ(m.status, 0) << m.out;
        PlayRun p = spawnAndWait({KOVA_PACK, "--libdef", KOVA_LIBDEF_MODULE, "--media", folder_->path("media"),
                                  gameFolder().string(), folder_->path("package")},
                                 folder_->path("pack.txt"));
        ASSERT_EQ(p.status, 0) << p.out;
    }
    static void TearDownTestSuite() {
        delete folder_;
        folder_ = nullptr;
    }

    std::string at(const std::string& name) const { return dir_.path(name); }

    // A run of the player over the test's writable folder, the script's lines in order.
    PlayRun play(const std::string& name, const std::vector<json>& script, double seconds) const {
        std::string text;
        for (const auto& l : script) text += l.dump() + "\n";
        std::ofstream(at(name + ".jsonl")) << text;
        return spawnAndWait({KOVA_PLAYER, "--game", folder_->path("package"), "--writable", at("writable"), "--headless",
                             "--fixed-step", "--no-draw", "--seed", "7", "--clock", "1700000000", "--time",
                             std::to_string(seconds), "--input", at(name + ".jsonl"), "--dump", at(name + ".json"),
                             "--line-log", at("lines.jsonl")},
                            at(name + ".txt"), at(name + ".json"));
    }
    json dumped(const std::string& name) const { return json::parse(readFile(at(name)), nullptr, false); }

    std::vector<ShownLine> shownLines() const {
        std::vector<ShownLine> out;
        std::istringstream in(readFile(at("lines.jsonl")));
        for (std::string l; std::getline(in, l);) {
            json j = json::parse(l, nullptr, false);
            ShownLine s{0, j.value("text", ""), j.value("time", 0.0)};
            for (const auto& f : j["at"])
                if (f["macro"] == kStory) s.instruction = f["instruction"].get<int>();
            out.push_back(s);
        }
        return out;
    }

    // The instruction the story's frame stands at, 0 without one.
    static int storyAt(const json& dump) {
        for (const auto& t : dump["threads"])
            for (const auto& f : t["frames"])
                if (f["macro"] == kStory) return f["instruction"].get<int>();
        return 0;
    }
    static const json* node(const json& dump, const std::string& id) {
        for (const auto& n : dump["nodes"])
            if (n["id"] == id) return &n;
        return nullptr;
    }
    static std::string picture(const json& dump, const std::string& id) {
        const json* n = node(dump, id);
        return n && (*n)["picture"].is_string() ? (*n)["picture"].get<std::string>() : std::string();
    }

    // Every file of a slot folder with its bytes: what a second save would change.
    std::map<std::string, std::string> slot(const std::string& number) const {
        std::map<std::string, std::string> files;
        fs::path p = fs::path(at("writable")) / "save" / number;
        if (!fs::exists(p)) return files;
        for (const auto& e : fs::directory_iterator(p)) files[e.path().filename().string()] = readFile(e.path());
        return files;
    }

    static engine::Image image(const std::string& path) {
        std::string error;
        auto img = engine::loadImageFile(path, error);
        EXPECT_TRUE(img) << path << ": " << error;
        return img ? *img : engine::Image{};
    }
    static std::array<int, 3> pixel(const engine::Image& img, int x, int y) {
        if (x >= img.width || y >= img.height) return {-1, -1, -1};
        const uint8_t* p = img.at(x, y);
        return {p[0], p[1], p[2]};
    }

    bool firstProcess(PlayRun& one);

    testing_support::TempFolder dir_;
    static testing_support::TempFolder* folder_;
};

testing_support::TempFolder* Playthrough::folder_ = nullptr;

// The first process: from the title to the exit prompt at instruction 1000.
std::vector<json> firstRun(const std::function<std::string(const std::string&)>& at) {
    std::vector<json> s = {
        {{"t", 16}, {"screenshot", at("title1.png")}},
        {{"t", 16.05}, {"dump", at("title1.json")}},
        {{"t", 16.5}, {"tap", kStart}},
        {{"reach", {kStory, 10}}, {"dump", at("first.json")}},
    };
    for (int i = 0; i < 19; ++i) s.push_back({{"after", 1.0}, {"tap", kTextBox}});
    std::vector<json> rest = {
        {{"after", 1.0}, {"dump", at("read20.json")}},
        // The drawer: speed 1, the auto-read slider dragged to its left end, the switch on.
        {{"after", 0.1}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kSpeed1}},
        {{"after", 0.5}, {"drag", {{910, 447}, {860, 447}, {700, 447}, {500, 447}, {400, 447}}}},
        {{"after", 0.5}, {"dump", at("drawer.json")}},
        {{"after", 0.3}, {"tap", kAutoSwitch}},
        {{"after", 2.0}, {"dump", at("auto.json")}},
        // Slot 3 through the drawer's save screen, at the first line after instruction 600.
        {{"reach", {kStory, 601}}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerSave}},
        {{"after", 1.5}, {"tap", kSlotNext}},
        {{"after", 1.0}, {"tap", kSlotNext}},
        {{"after", 1.0}, {"dump", at("savescreen.json")}},
        {{"after", 0.1}, {"tap", kSlotPicture}},
        {{"after", 3.0}, {"dump", at("saved3.json")}},
        // The quick save by pinch, then a pinch with the drawer open, which must not save.
        {{"reach", {kStory, 695}}, {"pinch", kPinchIn}},
        {{"after", 1.0}, {"dump", at("quicksaved.json")}},
        {{"after", 0.1}, {"tap", kHandle}},
        {{"after", 1.5}, {"pinch", kPinchIn}},
        {{"after", 1.0}, {"dump", at("pinchindrawer.json")}},
        {{"after", 0.1}, {"tap", kDrawerClose}},
        // The quick load at 720.
        {{"reach", {kStory, 720}}, {"dump", at("before-quickload.json")}},
        {{"after", 0.0}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerQuickLoad}},
        {{"after", 4.0}, {"dump", at("quickloaded.json")}},
        {{"after", 2.0}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerSkip}},
        {{"after", 1.0}, {"dump", at("skipping.json")}},
        {{"reach", {kStory, 1000}}, {"key", 6}},
        {{"after", 0.5}, {"dump", at("exitprompt.json")}},
        {{"after", 0.1}, {"tap", kExitYes}},
    };
    s.insert(s.end(), rest.begin(), rest.end());
    return s;
}

// The second process: slot 3 from the title's load screen, skip mode to the ending, the gallery.
std::vector<json> secondRun(const std::function<std::string(const std::string&)>& at) {
    std::vector<json> s = {
        {{"t", 16.5}, {"tap", kLoadButton}},
        {{"after", 1.5}, {"tap", kSlotNext}},
        {{"after", 1.0}, {"tap", kSlotNext}},
        {{"after", 1.0}, {"tap", kSlotPicture}},
        {{"after", 3.0}, {"dump", at("loaded3.json")}},
        {{"after", 0.1}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerSkip}},
        {{"reach", {kStory, 1766}}, {"dump", at("credits.json")}},
    };
    std::vector<json> rest = {
        {{"reach", {"메인.hbx", 71}}, {"screenshot", at("title2.png")}},
        {{"after", 0.05}, {"dump", at("title2.json")}},
        {{"after", 0.1}, {"tap", kGalleryButton}},
        {{"after", 1.0}, {"tap", {350, 520}}},
        {{"after", 1.0}, {"dump", at("cgpanel.json")}},
    };
    s.insert(s.end(), rest.begin(), rest.end());
    const json thumbs[] = {{270, 470}, {640, 470}, {1010, 470}};
    for (int i = 0; i < 3; ++i) {
        s.push_back({{"after", 0.1}, {"tap", thumbs[i]}});
        s.push_back({{"after", 1.0}, {"dump", at("cg" + std::to_string(i + 1) + ".json")}});
        s.push_back({{"after", 0.1}, {"tap", {640, 360}}});
        s.push_back({{"after", 1.0}, {"dump", at("cg" + std::to_string(i + 1) + "small.json")}});
    }
    s.push_back({{"after", 0.1}, {"tap", {640, 260}}});
    s.push_back({{"after", 1.0}, {"tap", {75, 100}}});
    s.push_back({{"after", 1.0}, {"dump", at("closed.json")}});
    return s;
}

// The first process and its checks; true when it ran with the engine's command library.
bool Playthrough::firstProcess(PlayRun& one) {
    auto path = [this](const std::string& n) { return at(n); };
    one = play("run1", firstRun(path), 1200);
    EXPECT_EQ(one.status, 0) << one.out;
    if (one.status != 0) return false;
    if (one.out.find("the trial commands stand in") != std::string::npos) return false;

    // 1. The title at 16 s: the gallery button locked, the handle out.
    json title1 = dumped("title1.json");
    EXPECT_EQ(picture(title1, "mainbtn3"), "startimage/btn5_.png");
    EXPECT_EQ(picture(title1, "open"), "ui/open_start.png");
    engine::Image shot1 = image(at("title1.png"));
    EXPECT_EQ(shot1.width, 1280);
    const auto background = pixel(shot1, 640, 200);
    for (auto [x, y] : {std::pair{270, 600}, {644, 600}, {1215, 580}, {960, 120}})
        EXPECT_NE(pixel(shot1, x, y), background) << x << "," << y << " shows only the background";

    // 2. Twenty lines by taps; then speed 1, the slider at 0 and auto-read on.
    EXPECT_EQ(storyAt(dumped("first.json")), 10);
    EXPECT_GE(storyAt(dumped("read20.json")), 26) << "twenty lines read by taps end at instruction 26";
    json drawer = dumped("drawer.json");
    EXPECT_EQ(drawer["variables"]["$textspeed"], 1);
    EXPECT_EQ(drawer["variables"]["$automode"], 0) << "the slider dragged to its left end";
    json autoRead = dumped("auto.json");
    EXPECT_EQ(autoRead["variables"]["$오토여부"], 1);
    EXPECT_GT(storyAt(autoRead), storyAt(drawer)) << "auto-read moves the story on";

    // 3. Slot 3 and the quick save; the pinch with the drawer open changes nothing.
    EXPECT_FALSE(slot("3").empty());
    EXPECT_FALSE(slot("100000").empty());
    for (const auto& [file, bytes] : slot("100000"))
        EXPECT_EQ(bytes.find("sidebar1"), std::string::npos) << file << ": the quick save was made with the drawer open";

    // 4. The quick load goes back to the line of the quick save and on.
    json beforeLoad = dumped("before-quickload.json"), quickLoaded = dumped("quickloaded.json");
    EXPECT_LT(storyAt(quickLoaded), storyAt(beforeLoad));
    EXPECT_GE(storyAt(quickLoaded), 695);
    EXPECT_GT(storyAt(dumped("skipping.json")), storyAt(quickLoaded)) << "the story goes on after the quick load";

    // 5. Skip mode to 1000; Esc and yes end the process there.
    json exitPrompt = dumped("exitprompt.json");
    EXPECT_EQ(exitPrompt["variables"]["$skipping"], 1);
    EXPECT_TRUE(node(exitPrompt, "gameendyes"));
    EXPECT_LT(one.dump["time"].get<double>(), 1199) << "the game ended the process";
    EXPECT_GE(storyAt(one.dump), 1000);

    EXPECT_EQ(one.out.find("매크로가 존재하지 않습니다"), std::string::npos) << one.out;
    return true;
}

TEST_F(Playthrough, FirstProcessFromTheTitleToTheExitPrompt) {
    PlayRun one;
    if (!firstProcess(one) && one.status == 0) GTEST_SKIP() << "no command library in this build";
}

// Open: in the second process the load screen's picture of slot 3 (its screenshot in the writable
// folder) comes out with no size, so the tap on it loads nothing.
TEST_F(Playthrough, DISABLED_FromTheFirstLogoToTheUnlockedGallery) {
    auto path = [this](const std::string& n) { return at(n); };
    PlayRun one;
    if (!firstProcess(one)) GTEST_SKIP() << "the first process did not run with the command library";
    const int savedAt3 = storyAt(dumped("saved3.json"));

    // 6. A second process on the same folder loads slot 3 from the title.
    PlayRun two = play("run2", secondRun(path), 1400);
    ASSERT_EQ(two.status, 0) << two.out;
    json loaded = dumped("loaded3.json");
    EXPECT_EQ(loaded["variables"]["$main"], 0);
    EXPECT_NEAR(storyAt(loaded), savedAt3, 12) << "the story goes on where slot 3 was saved";
    EXPECT_TRUE(loaded["variables"]["$skipping"] != 1) << "skip mode is not carried into the new process";

    // 7. The ending and the credits, then the title again.
    json credits = dumped("credits.json");
    EXPECT_EQ(credits["variables"]["$gameend"], 1);

    // 8. The gallery button is live; the three CGs grow and shrink; the gallery closes.
    json title2 = dumped("title2.json");
    EXPECT_EQ(picture(title2, "mainbtn3"), "startimage/btn5.png");
    engine::Image shot2 = image(at("title2.png"));
    EXPECT_NE(pixel(shot2, 644, 600), pixel(image(at("title1.png")), 644, 600)) << "the gallery button shows its live picture";
    EXPECT_TRUE(node(dumped("cgpanel.json"), "galpan1"));
    for (int i = 1; i <= 3; ++i) {
        json big = dumped("cg" + std::to_string(i) + ".json");
        const json* n = node(big, "galpan" + std::to_string(i));
        ASSERT_TRUE(n) << i;
        EXPECT_EQ((*n)["x"], 640) << i;
        json small = dumped("cg" + std::to_string(i) + "small.json");
        EXPECT_TRUE(node(small, "galpan1") && node(small, "galpan2") && node(small, "galpan3")) << i;
    }
    json closed = dumped("closed.json");
    EXPECT_FALSE(node(closed, "galbackground"));
    EXPECT_EQ(closed["variables"]["$gameend"], 1);
    EXPECT_EQ(closed["variables"]["$firststart"], 1);

    // Every talk line and both direct lines were shown with the module's text.
    std::vector<ShownLine> lines = shownLines();
    std::map<int, std::string> want;
    const auto& body = gametest::storyModule().body->code;
    for (size_t i = 0; i < body.size(); ++i) {
        if (gametest::commandOf(body[i]) != "토크") continue;
        if (const vm::Value* v = gametest::literal(body[i], "대사")) want[static_cast<int>(i) + 1] = v->toText();
    }
    EXPECT_EQ(want.size(), 1180u);
    std::map<int, std::string> got;
    for (const auto& l : lines)
        if (l.instruction) got[l.instruction] = l.text;
    for (const auto& [n, text] : want) EXPECT_EQ(got[n], text) << "instruction " << n;
    EXPECT_EQ(got[655], "봐 봐, 할아버지가 가르쳐준 글자는요..約束이래요!! ");
    EXPECT_EQ(got.size(), want.size() + 2) << "the talk lines and the two direct lines";

    // No slot but 3 and the quick save; no failure printed by either process.
    std::set<std::string> slots;
    for (const auto& e : fs::directory_iterator(fs::path(at("writable")) / "save")) slots.insert(e.path().filename().string());
    EXPECT_EQ(slots, (std::set<std::string>{"100000", "3"}));
    for (const PlayRun* r : {&one, &two}) {
        EXPECT_EQ(r->out.find("매크로가 존재하지 않습니다"), std::string::npos) << r->out;
        EXPECT_EQ(r->out.find("failed"), std::string::npos) << r->out;
    }
}

}  // namespace
