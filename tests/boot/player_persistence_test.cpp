// "$" variables through the player: across runs in one process, across processes, and the flushes
// that keep a change made less than a second before the store is read again or the window closes.
#include "PlayerFixture.h"

using namespace playertest;

namespace {

const char* kCounting = "#hbc 1\nbody\n  set $runs = $runs + 1\n  set plain = plain + 1\n  call 대기(시간=30)\nend\n";

}  // namespace

TEST_F(PlayerTest, TwoRunsInOneProcessKeepDollarVariablesAndDropTheOthers) {
    // A development build: each press of the remote screen's button is a run-scene sequence. The
    // second comes 0.8 s after the first set "$runs", before the once-a-second flush. The first run
    // made the window 1280 x 720, where the button, still at (400, 200) from the bottom-left, lies
    // 520 pixels from the top.
    package(kCounting, false);
    write("writable/UserDefault.data", R"({"$runs": 5})");
    inputScript({{{"t", 0.1}, {"tap", {400, 400}}}, {{"t", 0.9}, {"tap", {400, 520}}}});
    PlayerResult r = run({"--time", "2", "--input", dir_.path("input.jsonl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["variables"]["$runs"], 7) << r.err;
    EXPECT_EQ(r.dump["variables"]["plain"], 1);
    // Each run registered the standard macros and the scene again.
    size_t awakes = 0;
    for (size_t at = r.err.find("HobXVM:Awake() called"); at != std::string::npos; at = r.err.find("HobXVM:Awake() called", at + 1))
        ++awakes;
    EXPECT_EQ(awakes, 2u);
    EXPECT_EQ(json::parse(read("writable/UserDefault.data"))["$runs"], 7);
}

TEST_F(PlayerTest, AChangeJustBeforeTheWindowClosesIsWritten) {
    // The scene sets "$runs" at 0.5 s; the run ends 0.2 s later, before the once-a-second flush.
    package(kCounting);
    PlayerResult first = run({"--time", "0.7"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(json::parse(read("writable/UserDefault.data"))["$runs"], 1);

    PlayerResult second = run({"--time", "0.7"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.dump["variables"]["$runs"], 2);
    EXPECT_EQ(second.dump["variables"]["plain"], 1);
}
