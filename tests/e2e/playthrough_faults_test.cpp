// Short plays of the whole game, one for each fault the long play-through would show only as a
// later failure: each names its cause.
#include "Playthrough.h"

namespace e2e {
namespace {

using Faults = Playthrough;

// The quick save is made inside the talk macro's wait while it builds the box again; the quick load
// brings the story back into that wait, and it must go on from there.
TEST_F(Faults, StoryGoesOnAfterALoadMadeDuringATalkWait) {
    std::vector<json> s = {
        {{"t", 16.5}, {"tap", kStart}},
        {{"reach", {kStory, 10}}, {"dump", at("first.json")}},
        {{"reach", {"토크", 4}}, {"dump", at("waiting.json")}},
        {{"after", 0.0}, {"pinch", kPinchIn}},
        {{"after", 1.0}, {"dump", at("saved.json")}},
        {{"after", 0.5}, {"tap", kTextBox}},
        {{"after", 1.0}, {"tap", kTextBox}},
        {{"after", 1.0}, {"tap", kTextBox}},
        {{"after", 1.0}, {"dump", at("read.json")}},
        {{"after", 0.1}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerQuickLoad}},
        {{"after", 4.0}, {"dump", at("loaded.json")}},
        {{"after", 0.1}, {"tap", kTextBox}},
        {{"after", 1.0}, {"tap", kTextBox}},
        {{"after", 1.0}, {"dump", at("after.json")}},
    };
    PlayRun r = play("run", s, 80);
    ASSERT_EQ(r.status, 0) << r.out;
    if (!playsTheGame(r)) GTEST_SKIP() << "no command library in this build";

    json waiting = dumped("waiting.json");
    ASSERT_EQ(waiting["threads"].size(), dumped("first.json")["threads"].size());
    ASSERT_TRUE(inTalkWait(waiting)) << waiting["threads"].dump() << "\nthe pinch must fall inside the talk macro's wait";
    EXPECT_FALSE(slot("100000").empty()) << "the pinch quick-saved";

    const int savedAt = storyAt(dumped("saved.json")), readTo = storyAt(dumped("read.json"));
    ASSERT_GT(readTo, savedAt);
    json loaded = dumped("loaded.json");
    EXPECT_EQ(storyAt(loaded), savedAt) << "the quick load goes back to the saved line";
    json after = dumped("after.json");
    EXPECT_GT(storyAt(after), storyAt(loaded)) << "the story stopped after the load";
    std::vector<ShownLine> lines = shownLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_GT(lines.back().time, loaded["time"].get<double>()) << "no line shown after the load";
}

// Skip mode on, then the game ended from its exit prompt; the next process starts a new game that
// reads at the normal pace.
TEST_F(Faults, SkipModeIsNotCarriedIntoANewGameAfterARestart) {
    std::vector<json> one = toTheFirstLine(at("first.json"));
    std::vector<json> rest = {
        {{"after", 0.5}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerSkip}},
        {{"after", 2.0}, {"dump", at("skipping.json")}},
        {{"after", 0.0}, {"key", kEscape}},
        {{"after", 0.1}, {"keyup", kEscape}},
        {{"after", 0.5}, {"tap", kExitYes}},
    };
    one.insert(one.end(), rest.begin(), rest.end());
    PlayRun first = play("run1", one, 120);
    ASSERT_EQ(first.status, 0) << first.out;
    if (!playsTheGame(first)) GTEST_SKIP() << "no command library in this build";
    json skipping = dumped("skipping.json");
    ASSERT_EQ(skipping["variables"]["$skipping"], 1);
    ASSERT_GT(storyAt(skipping), storyAt(dumped("first.json")) + 5) << "skip mode runs through the lines";
    ASSERT_LT(first.dump["time"].get<double>(), 119) << "the exit prompt's yes ended the process";
    json stored = json::parse(readFile(at("writable/UserDefault.data")), nullptr, false);
    ASSERT_TRUE(stored.is_object());
    ASSERT_EQ(stored["$skipping"], 1) << "the persistent variables keep skip mode on for the next process";

    std::vector<json> two = toTheFirstLine(at("second.json"));
    two.push_back({{"after", 3.0}, {"dump", at("later.json")}});
    PlayRun second = play("run2", two, 60);
    ASSERT_EQ(second.status, 0) << second.out;
    json start = dumped("second.json"), later = dumped("later.json");
    EXPECT_NE(start["variables"]["$skipping"], 1);
    EXPECT_EQ(storyAt(start), 10);
    EXPECT_EQ(storyAt(later), 10) << "the first line of the new game waits for a tap";
}

// A pinch while the drawer is open saves nothing; closed, the same pinch quick-saves.
TEST_F(Faults, PinchWithTheDrawerOpenDoesNotQuickSave) {
    std::vector<json> s = toTheFirstLine(at("first.json"));
    std::vector<json> rest = {
        {{"after", 0.5}, {"tap", kHandle}},
        {{"after", 1.5}, {"dump", at("drawer.json")}},
        {{"after", 0.0}, {"pinch", kPinchIn}},
        {{"after", 1.0}, {"dump", at("pinched.json")}},
    };
    s.insert(s.end(), rest.begin(), rest.end());
    std::vector<json> closed = {
        {{"after", 0.1}, {"tap", kDrawerClose}},
        {{"after", 1.5}, {"pinch", kPinchIn}},
        {{"after", 1.0}, {"dump", at("closed.json")}},
    };
    // The slot folder is looked at after a run that ends with the first pinch; then the whole play
    // again on a fresh folder with the second.
    PlayRun r = play("run", s, 40);
    ASSERT_EQ(r.status, 0) << r.out;
    if (!playsTheGame(r)) GTEST_SKIP() << "no command library in this build";
    ASSERT_TRUE(node(dumped("drawer.json"), "close")) << "the drawer is open";
    EXPECT_TRUE(slot("100000").empty()) << "the pinch quick-saved with the drawer open";

    s.insert(s.end(), closed.begin(), closed.end());
    fs::remove_all(at("writable"));
    PlayRun again = play("again", s, 60);
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_FALSE(slot("100000").empty()) << "the same pinch with the drawer closed quick-saves";
}

// Space is the advance key; under the load screen it must leave the line as it is.
TEST_F(Faults, SpaceUnderTheLoadScreenDoesNotAdvance) {
    std::vector<json> s = toTheFirstLine(at("first.json"));
    std::vector<json> rest = {
        {{"after", 0.5}, {"tap", kHandle}},
        {{"after", 1.5}, {"tap", kDrawerLoad}},
        {{"after", 1.5}, {"dump", at("loadscreen.json")}},
        {{"after", 0.0}, {"key", kSpace}},
        {{"after", 0.1}, {"keyup", kSpace}},
        {{"after", 1.0}, {"dump", at("pressed.json")}},
        // Closed again, the same key moves the story on.
        {{"after", 0.1}, {"tap", kSlotClose}},
        {{"after", 1.0}, {"tap", kDrawerClose}},
        {{"after", 1.5}, {"key", kSpace}},
        {{"after", 0.1}, {"keyup", kSpace}},
        {{"after", 1.0}, {"dump", at("closed.json")}},
    };
    s.insert(s.end(), rest.begin(), rest.end());
    PlayRun r = play("run", s, 60);
    ASSERT_EQ(r.status, 0) << r.out;
    if (!playsTheGame(r)) GTEST_SKIP() << "no command library in this build";

    json screen = dumped("loadscreen.json"), pressed = dumped("pressed.json");
    ASSERT_TRUE(node(screen, "saveslot")) << "the load screen is open";
    const int line = storyAt(dumped("first.json"));
    EXPECT_EQ(storyAt(screen), line);
    EXPECT_EQ(storyAt(pressed), line) << "space advanced the story under the load screen";
    size_t shownBefore = 0;
    for (const auto& l : shownLines())
        if (l.time <= pressed["time"].get<double>()) ++shownBefore;
    EXPECT_EQ(shownBefore, 1u) << "only the first line was shown while the load screen was open";
    EXPECT_GT(storyAt(dumped("closed.json")), line) << "space advances once the screens are closed";
}

}  // namespace
}  // namespace e2e
