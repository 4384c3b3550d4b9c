// The firing rule of timers: when a timer fires for a sequence of frame lengths, what its callback
// is given, and when its count or repeat flag ends it.
#include <cmath>

#include "ApiFixture.h"

namespace {

using apitest::ApiTest;
using kova::Timer;

// One row of the firing table. A timer fires when the summed frame time goes strictly past the
// next multiple of its interval, at most once a frame. An absent rep repeats, an absent or zero
// count sets no limit, and rep false ends the timer after one firing even if count is higher.
struct FiringCase {
    const char* name;
    vm::Value interval;
    std::optional<bool> rep;
    std::optional<double> count;
    std::vector<double> dts;
    std::vector<int> firesOnFrames;  // 1-based
    // Whether the timer is still registered, and still playing, after the last frame.
    bool registeredAfter;
};

std::vector<double> repeat(double dt, int n) { return std::vector<double>(n, dt); }

class TimerFiring : public ApiTest {};

// Worked rows: with interval 1 and frames of 0.25 the sum is exactly 1 on frame 4 and 1.25 on
// frame 5, so frame 5 fires. With frames of 0.5 it fires at 1.5 and, as the extra 0.5 is kept,
// again at 2.5. A first frame of 3.5 leaves 2.5 over, which pays for one firing on each of the
// next three frames.
TEST_F(TimerFiring, FiresByTheTable) {
    const double f = 1.0 / 60;
    std::vector<int> every60(60);
    for (int i = 0; i < 60; ++i) every60[i] = i + 1;
    const FiringCase cases[] = {
        {"interval 1: reaching exactly 1 s does not fire", 1.0, {}, {}, repeat(0.25, 8), {5}, true},
        {"interval 1: the overshoot carries over", 1.0, {}, {}, repeat(0.5, 5), {3, 5}, true},
        {"interval 1: a long frame fires once, its overshoot on the next frames", 1.0, {}, {}, {3.5, 0.25, 0.25, 0.25, 0.25},
         {1, 2, 3, 4}, true},
        {"interval 0 fires every frame", 0.0, {}, {}, repeat(f, 5), {1, 2, 3, 4, 5}, true},
        {"interval 0.01 at 60 fps fires once a frame", 0.01, {}, {}, repeat(f, 60), every60, true},
        {"count 3, repeat true: three firings", 0.0, true, 3.0, repeat(f, 6), {1, 2, 3}, false},
        {"count 2, repeat absent", 0.5, {}, 2.0, repeat(0.25, 8), {3, 5}, false},
        {"count 0 never stops", 0.0, true, 0.0, repeat(f, 10), {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, true},
        {"repeat absent repeats", 0.5, {}, {}, repeat(0.25, 6), {3, 5}, true},
        {"repeat false with count 5: one firing", 0.0, false, 5.0, repeat(f, 4), {1}, false},
        {"repeat false: one firing after the interval", 0.5, false, {}, repeat(0.25, 6), {3}, false},
        {"numeric text interval", "0.5", {}, {}, repeat(0.25, 6), {3, 5}, true},
        {"negative interval fires every frame", -1.0, {}, {}, repeat(0.25, 3), {1, 2, 3}, true},
    };
    for (const FiringCase& c : cases) {
        std::vector<int> fired;
        int frame = 0;
        // The callback notes the frame number, so two firings in one frame would show up as a
        // repeated number.
        auto t = Timer::create(api(), std::string("t"), c.interval, [&](Timer&, double) { fired.push_back(frame); },
                               c.rep, c.count);
        t->run();
        for (double dt : c.dts) {
            ++frame;
            api().globalTimer().tick(dt);
        }
        EXPECT_EQ(fired, c.firesOnFrames) << c.name;
        EXPECT_EQ(api().FindTimer("t") != nullptr, c.registeredAfter) << c.name;
        EXPECT_EQ(t->playing, c.registeredAfter) << c.name;
        // The callback refers to this pass's fired and frame, so a timer that is still registered
        // must go before they do.
        api().ClearTimer();
    }
}

// Interval 0.3: the sum passes 0.3 on the third frame at 0.5, and 0.6 on the fourth at 0.625, so
// the callback gets 0.5 and then 0.125. The sum ends at 0.875, which leaves 0.025 until 0.9, and
// the two frames since the last firing make realdt 0.25.
TEST_F(TimerFiring, CallbackGetsTheTimeSinceThePreviousFiringAndTheFrameLength) {
    std::vector<double> elapsed, frameDts;
    auto t = Timer::create(api(), std::string("t"), 0.3, [&](Timer& self, double e) {
        elapsed.push_back(e);
        frameDts.push_back(self.dt);
    });
    t->run();
    for (double dt : {0.125, 0.125, 0.25, 0.125, 0.125, 0.125}) api().globalTimer().tick(dt);
    ASSERT_EQ(elapsed.size(), 2u);
    EXPECT_DOUBLE_EQ(elapsed[0], 0.5);
    EXPECT_DOUBLE_EQ(elapsed[1], 0.125);
    EXPECT_EQ(frameDts, (std::vector<double>{0.25, 0.125}));
    EXPECT_NEAR(t->lastTime, 0.025, 1e-12) << "time left after the last frame";
    EXPECT_DOUBLE_EQ(t->realdt, 0.25) << "time since the last firing";
}

// After 0.375 of 0.5 only 0.125 was left. Had stop kept that remainder, the first 0.375 after the
// second run would have fired; with a full interval it takes 0.375 + 0.25.
TEST_F(TimerFiring, AStoppedTimerRunsAgainWithItsFullInterval) {
    int fired = 0;
    auto t = Timer::create(api(), std::string("t"), 0.5, [&](Timer&, double) { ++fired; });
    t->run();
    api().globalTimer().tick(0.375);
    t->stop();
    api().globalTimer().tick(1.0);
    EXPECT_EQ(fired, 0) << "a stopped timer is not ticked";
    t->run();
    api().globalTimer().tick(0.375);
    EXPECT_EQ(fired, 0) << "the interval starts afresh at run";
    api().globalTimer().tick(0.25);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerFiring, TheSchedulerTicksTheGlobalTimerEveryFrame) {
    std::vector<double> elapsed;
    auto t = Timer::create(api(), std::string("t"), 0.0, [&](Timer&, double e) { elapsed.push_back(e); });
    t->run();
    frames(30);
    ASSERT_EQ(elapsed.size(), 30u);
    // The tolerance is wide because the scheduler hands out its frame length as a float, which
    // holds 1/60 less exactly than a double.
    for (double e : elapsed) EXPECT_NEAR(e, 1.0 / 60, 1e-6);
}

TEST_F(TimerFiring, UserDataStartsAsAnEmptyTableAndKeepsWhatTheCallbackWrites) {
    auto t = Timer::create(api(), std::string("t"), 0.0, [](Timer& self, double) {
        // value("n", 0) gives 0 while the key is missing, so the first firing writes 1 without any
        // setup.
        self.userdata["n"] = self.userdata.value("n", 0) + 1;
    });
    EXPECT_TRUE(t->userdata.is_object() && t->userdata.empty());
    t->run();
    for (int i = 0; i < 3; ++i) api().globalTimer().tick(0.1);
    EXPECT_EQ(t->userdata, (nlohmann::json{{"n", 3}}));
    // This timer has no callback either; it is only created and never run.
    auto absent = Timer::create(api(), std::string("u"), 0.0, nullptr, {}, {}, nullptr);
    EXPECT_TRUE(absent->userdata.is_object()) << "no user data given is an empty table";
}

}  // namespace
