// The whole game played by the real player on the real package, headless in fixed steps: the
// title, the first lines read by taps, the drawer's settings and auto-read, a save into slot 3, a
// quick save by pinch and a quick load, skip mode and the exit prompt; then a second process on
// the same writable folder loads slot 3 from the title, skips to the ending, sits through the
// credits and opens the unlocked gallery.
#include "Playthrough.h"
#include "StoryModule.h"

namespace e2e {
namespace {

// The whole play, its two processes' checks in one place.
class WholeGame : public Playthrough {
protected:
    bool firstProcess(PlayRun& one);
};

// The first process and its checks; true when it ran with the engine's command library.
bool WholeGame::firstProcess(PlayRun& one) {
    auto path = [this](const std::string& n) { return at(n); };
    one = play("run1", firstRun(path), 1200);
    EXPECT_EQ(one.status, 0) << one.out;
    if (one.status != 0) return false;
    if (!playsTheGame(one)) return false;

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
    // The story's screen: the text box across the bottom, the handle at the right edge over it
    // (sampled inside the handle, where the text window's picture lies too).
    engine::Image story = image(at("story.png"));
    const auto scene = pixel(story, 640, 150), box = pixel(story, 100, 690), handle = pixel(story, 1228, 611);
    EXPECT_NE(box, scene) << "no text box";
    EXPECT_EQ(pixel(story, 1100, 700), box) << "the text box spans the bottom";
    EXPECT_NE(handle, box) << "no handle over the box";
    EXPECT_NE(handle, scene) << "no handle";
    json drawer = dumped("drawer.json");
    EXPECT_EQ(drawer["variables"]["$textspeed"], 1);
    EXPECT_EQ(drawer["variables"]["$automode"], 0) << "the slider dragged to its left end";
    json autoRead = dumped("auto.json");
    EXPECT_EQ(autoRead["variables"]["$오토여부"], 1);
    EXPECT_GT(storyAt(autoRead), storyAt(drawer)) << "auto-read moves the story on";

    // 3. Slot 3 and the quick save; the pinch with the drawer open changes nothing.
    EXPECT_FALSE(slot("3").empty());
    EXPECT_FALSE(slot("100000").empty());
    EXPECT_TRUE(inTalkWait(dumped("quicksaving.json"))) << dumped("quicksaving.json")["threads"].dump();
    for (const auto& [file, bytes] : slot("100000"))
        EXPECT_EQ(bytes.find("sidebar1"), std::string::npos) << file << ": the quick save was made with the drawer open";

    // 4. The quick load goes back to the line of the quick save and on.
    json beforeLoad = dumped("before-quickload.json"), quickLoaded = dumped("quickloaded.json");
    EXPECT_LT(storyAt(quickLoaded), storyAt(beforeLoad));
    EXPECT_GE(storyAt(quickLoaded), storyAt(dumped("quicksaving.json")));
    const std::vector<ShownLine> shown = shownLines();
    const ShownLine* again = nullptr;
    for (const auto& l : shown)
        if (!again && l.time > beforeLoad["time"].get<double>() && l.instruction < storyAt(beforeLoad)) again = &l;
    EXPECT_TRUE(again) << "no line shown after the quick load";
    if (again) {
        EXPECT_EQ(again->instruction, storyAt(dumped("quicksaving.json"))) << "the first line after the quick load is the saved one";
    }
    EXPECT_GT(storyAt(dumped("skipping.json")), storyAt(quickLoaded)) << "the story goes on after the quick load";

    // 5. Skip mode to 1000; Esc and yes end the process there.
    json exitPrompt = dumped("exitprompt.json");
    EXPECT_EQ(exitPrompt["variables"]["$skipping"], 1);
    EXPECT_TRUE(node(exitPrompt, "gameendyes"));
    EXPECT_LT(one.dump["time"].get<double>(), 1199) << "the game ended the process";
    EXPECT_GE(storyAt(one.dump), 1000);

    return true;
}

TEST_F(WholeGame, FirstProcessFromTheTitleToTheExitPrompt) {
    PlayRun one;
    if (!firstProcess(one) && one.status == 0) GTEST_SKIP() << "no command library in this build";
}

// Instructions [from, to] of the story that a stretch of play ran through in order: the story has
// no jumps, so a stretch seen at `from` and later at `to` ran every instruction between.
struct Stretch {
    int from = 0, to = 0;
};

// The story instructions seen (line log and dumps, at their game times) cut into stretches wherever
// the story went back, which only a load does.
std::vector<Stretch> stretches(std::vector<std::pair<double, int>> seen) {
    std::stable_sort(seen.begin(), seen.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<Stretch> out;
    for (auto [time, n] : seen) {
        if (n <= 0) continue;
        if (out.empty() || n < out.back().to) out.push_back({n, n});
        else out.back().to = n;
    }
    return out;
}

TEST_F(WholeGame, FromTheFirstLogoToTheUnlockedGallery) {
    auto path = [this](const std::string& n) { return at(n); };
    PlayRun one;
    if (!firstProcess(one)) GTEST_SKIP() << "the first process did not run with the command library";
    const int savedAt3 = storyAt(dumped("saved3.json"));
    const size_t linesOfTheFirst = shownLines().size();

    // 6. A second process on the same folder loads slot 3 from the title.
    PlayRun two = play("run2", secondRun(path), 1400);
    ASSERT_EQ(two.status, 0) << two.out;
    json loaded = dumped("loaded3.json");
    EXPECT_EQ(loaded["variables"]["$main"], 0);
    EXPECT_NEAR(storyAt(loaded), savedAt3, 12) << "the story goes on where slot 3 was saved";
    EXPECT_NE(loaded["variables"]["$skipping"], 1) << "skip mode is not carried into the new process";
    ASSERT_TRUE(loaded["music"].is_object()) << "the loaded slot's music plays";
    EXPECT_FALSE(loaded["music"]["file"].get<std::string>().empty());

    // 7. The ending and the credits, then the title again.
    json credits = dumped("credits.json"), ended = dumped("ended.json");
    EXPECT_EQ(credits["variables"]["$gameend"], 1);
    EXPECT_GE(ended["time"].get<double>() - credits["time"].get<double>(), 135) << "the credits ran their 135 s";

    // 8. The gallery button is live; the three CGs grow and shrink; the gallery closes.
    json title2 = dumped("title2.json");
    EXPECT_EQ(picture(title2, "mainbtn3"), "startimage/btn5.png");
    ASSERT_TRUE(title2["music"].is_object());
    const json titleMusic = title2["music"]["file"];
    engine::Image shot2 = image(at("title2.png"));
    EXPECT_NE(pixel(shot2, 644, 600), pixel(image(at("title1.png")), 644, 600)) << "the gallery button shows its live picture";
    EXPECT_EQ(pixel(shot2, 270, 600), pixel(image(at("title1.png")), 270, 600)) << "the start button as before";
    EXPECT_EQ(pixel(shot2, 1215, 580), pixel(image(at("title1.png")), 1215, 580)) << "the handle as before";
    EXPECT_TRUE(node(dumped("cgpanel.json"), "galpan1"));
    for (int i = 1; i <= 3; ++i) {
        json big = dumped("cg" + std::to_string(i) + ".json");
        const json* n = node(big, "galpan" + std::to_string(i));
        ASSERT_TRUE(n) << i;
        EXPECT_EQ((*n)["x"], 640) << i;
        json small = dumped("cg" + std::to_string(i) + "small.json");
        EXPECT_TRUE(node(small, "galpan1") && node(small, "galpan2") && node(small, "galpan3")) << i;
        for (const json* d : {&big, &small}) {
            ASSERT_TRUE((*d)["music"].is_object()) << "the title music stopped in the gallery, CG " << i;
            EXPECT_EQ((*d)["music"]["file"], titleMusic) << i;
        }
    }
    json closed = dumped("closed.json");
    EXPECT_FALSE(node(closed, "galbackground"));
    EXPECT_EQ(closed["variables"]["$gameend"], 1);
    EXPECT_EQ(closed["variables"]["$firststart"], 1);
    ASSERT_TRUE(closed["music"].is_object());
    EXPECT_EQ(closed["music"]["file"], titleMusic);

    // One parked title thread: every other thread has ended.
    ASSERT_EQ(two.dump["threads"].size(), 1u) << two.dump["threads"].dump();
    const json& parked = two.dump["threads"][0];
    EXPECT_EQ(parked["at"]["instruction"], 71) << parked.dump();
    EXPECT_FALSE(parked["running"].get<bool>());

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
    for (const auto& [n, text] : want) {
        auto shown = got.find(n);
        EXPECT_TRUE(shown != got.end() && shown->second == text) << "instruction " << n << " shown as "
                                                                 << (shown == got.end() ? "nothing" : shown->second);
    }
    // The two lines written straight in the story, by their text instructions and the click after.
    std::map<int, std::string> direct;
    for (const auto& [n, text] : got)
        if (!want.contains(n)) direct[n] = text;
    ASSERT_EQ(direct.size(), 2u) << "the talk lines and the two direct lines";
    const std::array<std::pair<int, std::string>, 2> written = {
        std::pair{650, std::string("오빠, 할아버지가 가르쳐줬거든. 이건 '約束'이라고! ")},
        std::pair{664, std::string("약속,約束. 아이의 손가락이 남긴 두 글자가, 언 유리창에서 별처럼 빛났다. ")}};
    auto shown = direct.begin();
    for (const auto& [from, text] : written) {
        EXPECT_GE(shown->first, from);
        EXPECT_LE(shown->first, from + 6) << "the line's click markup is six instructions on";
        EXPECT_EQ(shown->second, text);
        ++shown;
    }

    // Every instruction from 1 to the last ran in order: the story seen from its first instruction
    // through the first process, back at the quick save, and from slot 3 in the second to the end.
    ASSERT_EQ(body.size(), 1771u);
    using Seen = std::vector<std::pair<double, int>>;  // game time, instruction
    auto atTime = [](const json& dump) { return std::pair{dump["time"].get<double>(), storyAt(dump)}; };
    Seen firstSeen = {atTime(dumped("story1.json")), atTime(dumped("first.json")), atTime(one.dump)};
    Seen secondSeen = {atTime(loaded), atTime(credits), atTime(ended)};
    for (size_t i = 0; i < lines.size(); ++i)
        (i < linesOfTheFirst ? firstSeen : secondSeen).emplace_back(lines[i].time, lines[i].instruction);
    std::vector<Stretch> first = stretches(firstSeen), second = stretches(secondSeen);
    ASSERT_EQ(first.size(), 2u) << "one quick load in the first process";
    ASSERT_EQ(second.size(), 1u) << "no load in the second process after slot 3";
    // The story is first seen at its first wait (4): what 1 to 3 do is there already.
    json story1 = dumped("story1.json");
    EXPECT_EQ(first[0].from, 4);
    EXPECT_EQ(story1["variables"]["$main"], 0);
    EXPECT_EQ(picture(story1, "BG"), "bg/effect/sky.png");
    EXPECT_LE(first[1].from, first[0].to) << "the quick load went back inside what had run";
    EXPECT_GE(first[1].to, 1000);
    EXPECT_LE(second[0].from, first[1].to);
    EXPECT_EQ(second[0].to, 1771);

    // No slot but 3 and the quick save; no failure printed by either process.
    EXPECT_EQ(slotNames(), (std::set<std::string>{"100000", "3"}));
    for (const PlayRun* r : {&one, &two}) EXPECT_EQ(printedFailures(r->out), std::vector<std::string>{}) << r->out;

    // The peak memory the final dumps report.
    for (const PlayRun* r : {&one, &two}) EXPECT_GT(r->dump["process"]["peakResident"].get<double>(), 0);
}

}  // namespace
}  // namespace e2e
