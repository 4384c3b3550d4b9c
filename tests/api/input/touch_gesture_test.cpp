// Whole touches told apart when the last finger lifts: swipes, pinches, long touches, taps and
// multi-finger taps, delivered to the scene's gesture hooks; the long-touch clock.
#include <chrono>
#include <thread>

#include "TouchFixture.h"

namespace {

using apitest::TouchTest;
using engine::Touch;
using engine::TouchPhase;

// Feeds made-up touches into the input dispatcher and compares two records of the outcome:
// gestures_, filled by the scene's hooks as the last finger lifts, and events_, where the button's
// own callbacks land one frame later. Time is touchClock_, which the tests advance by hand, so a
// touch of two seconds costs no waiting. The tests on pausing and holding use a swipe as the probe
// that shows which hooks still hear. The last test reads a real clock instead.
class Gesture : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        logGestures();
        // Covers the points touched in these tests, so a tap shows up as its up call and can be
        // told from a touch that was simply lost.
        tapped_ = button("all", 0, 0, 1280, 720);
    }
    // One finger from (x, y) moved by (dx, dy) in steps, held `seconds`, lifted.
    void swipe(float x, float y, float dx, float dy, double seconds = 0.2) {
        press(x, y);
        move(x + dx / 2, y + dy / 2);
        touchClock_ += seconds;
        move(x + dx, y + dy);
        release(x + dx, y + dy);
        // Up calls wait for the next frame's tick; without this frame tapped() would be false even
        // after a real tap.
        frames(1);
    }
    void fingers(TouchPhase phase, std::vector<Touch> touches) { input().dispatchTouches(phase, touches); }
    bool tapped() const { return std::find(events_.begin(), events_.end(), "up:all") != events_.end(); }

    std::shared_ptr<kova::Node> tapped_;
};

TEST_F(Gesture, OneFingerTravelAndTimeDecideBetweenTapSwipeAndLongTouch) {
    struct Case {
        float dx, dy;
        double seconds;
        const char* gesture;  // "" for a tap
    };
    // Each axis is measured alone and 30 counts as travel: (-29, 20) is about 35 long but stays a
    // tap, while (30, 0) is a swipe. The longer axis names the direction, so (31, -30) goes right,
    // and the ties (40, 40) and (-40, -40) go vertical. Below that travel time decides and must
    // exceed one second: 1.0 is a tap, 1.01 a long touch.
    const Case cases[] = {
        {29, 0, 0.2, ""},           {-29, 20, 0.2, ""},         {30, 0, 0.2, "오른쪽"},   {-30, 0, 0.2, "왼쪽"},
        {0, 30, 0.2, "위쪽"},       {0, -30, 0.2, "아래쪽"},     {40, 40, 0.2, "위쪽"},    {-40, -40, 0.2, "아래쪽"},
        {31, -30, 0.2, "오른쪽"},   {0, 0, 1.5, "롱터치"},       {10, 10, 1.01, "롱터치"}, {0, 0, 1.0, ""},
        {100, 0, 2.0, "오른쪽"},
    };
    for (const Case& c : cases) {
        gestures_.clear();
        events_.clear();
        // Starting each case at 100 keeps the 1.0 case exact: 101 - 100 is 1, whereas a start left
        // over from adding 0.2 could round off it.
        touchClock_ = 100;
        swipe(400, 300, c.dx, c.dy, c.seconds);
        const std::string label = std::to_string(c.dx) + "," + std::to_string(c.dy) + " " + std::to_string(c.seconds);
        if (*c.gesture) {
            EXPECT_EQ(gestures_, std::vector<std::string>{std::string("1:") + c.gesture}) << label;
            EXPECT_FALSE(tapped()) << label;
        } else {
            EXPECT_TRUE(gestures_.empty()) << label;
            EXPECT_TRUE(tapped()) << label;
        }
    }
}

TEST_F(Gesture, TwoFingersPinchOrTapTogether) {
    struct Case {
        float startApart, endApart;
        float drift;
        const char* gesture;
    };
    // A change of 150 in the fingers' distance is a pinch, one of 99 (200 to 101) is not. Without
    // a pinch the centre's travel decides: 40 to the right is a swipe of two, 3 is a touch of two.
    const Case cases[] = {
        {200, 50, 0, "2:축소"}, {50, 200, 0, "2:확대"}, {200, 101, 0, "2:터치"},
        {200, 196, 3, "2:터치"}, {200, 200, 40, "2:오른쪽"},
    };
    for (const Case& c : cases) {
        gestures_.clear();
        events_.clear();
        const float cx = 600, cy = 300;
        fingers(TouchPhase::Began, {{0, cx - c.startApart / 2, cy}});
        fingers(TouchPhase::Began, {{1, cx + c.startApart / 2, cy}});
        fingers(TouchPhase::Moved, {{0, cx + c.drift - c.endApart / 2, cy}, {1, cx + c.drift + c.endApart / 2, cy}});
        fingers(TouchPhase::Ended, {{0, cx + c.drift - c.endApart / 2, cy}});
        fingers(TouchPhase::Ended, {{1, cx + c.drift + c.endApart / 2, cy}});
        frames(1);
        EXPECT_EQ(gestures_, std::vector<std::string>{c.gesture}) << c.startApart << "->" << c.endApart;
        EXPECT_FALSE(tapped());
    }
}

TEST_F(Gesture, TheEndIsTakenAtTheFirstLiftWithTheLiftingFingersIncluded) {
    // Two fingers close in; the second then wanders far before it lifts: only the first lift counts.
    fingers(TouchPhase::Began, {{0, 400, 300}, {1, 600, 300}});
    fingers(TouchPhase::Ended, {{0, 450, 300}});  // the lift moves finger 0 to 450: 150 apart
    // Were the end read at the last lift, the fingers would be about 492 apart, 292 more than at
    // the start, and the result would be a spread.
    fingers(TouchPhase::Moved, {{1, 900, 100}});
    fingers(TouchPhase::Ended, {{1, 900, 100}});
    EXPECT_EQ(gestures_, std::vector<std::string>{"2:터치"});  // |dd| = 50, the centre moved 25
    gestures_.clear();
    fingers(TouchPhase::Began, {{0, 400, 300}, {1, 600, 300}});
    fingers(TouchPhase::Ended, {{0, 500, 300}, {1, 500, 300}});  // both in one event
    EXPECT_EQ(gestures_, std::vector<std::string>{"2:축소"});
}

TEST_F(Gesture, ThreeFingersThatStayPutAreATouchOfThree) {
    fingers(TouchPhase::Began, {{0, 100, 100}});
    fingers(TouchPhase::Began, {{1, 200, 100}, {2, 300, 100}});
    // The count covers fingers that joined late and those already lifted: the touch begins with
    // one and ends with two, yet the gesture says 3.
    fingers(TouchPhase::Ended, {{2, 300, 100}});
    fingers(TouchPhase::Ended, {{0, 100, 100}, {1, 200, 100}});
    EXPECT_EQ(gestures_, std::vector<std::string>{"3:터치"});
}

TEST_F(Gesture, ACancelledTouchGivesNoGestureAndNoTap) {
    press(100, 100);
    // Five seconds would make a long touch if the finger lifted, so the empty list shows that
    // cancelling drops the touch.
    touchClock_ += 5;
    fingers(TouchPhase::Cancelled, {{0, 100, 100}});
    frames(1);
    EXPECT_TRUE(gestures_.empty());
    EXPECT_FALSE(tapped());
    EXPECT_EQ(touch().touchGesture.activeTouchCount, 0);
    // The next touch starts afresh.
    tap(100, 100);
    frames(1);
    EXPECT_TRUE(tapped());
}

TEST_F(Gesture, AfterAGestureThePressedNodeWaitsForTheNextTapToShrinkBack) {
    swipe(100, 100, 200, 0);
    EXPECT_EQ(gestures_, std::vector<std::string>{"1:오른쪽"});
    // The button covers the whole swipe, so the finger stays on it and the node remains pressed
    // and grown until the next tap.
    EXPECT_EQ(touch().touchNode, tapped_);
    frames(15);
    EXPECT_GT(tapped_->node->scaleX(), 1);
    tap(700, 500);
    frames(15);
    EXPECT_FLOAT_EQ(tapped_->node->scaleX(), 1);
    EXPECT_EQ(touch().touchNode, nullptr);
}

TEST_F(Gesture, PausedGestureHooksHearNothingUntilTheirTagIsPlayed) {
    scene_->pauseAllTouchGesture("modal");
    // Pausing marks the hooks registered at that moment; this one comes later and keeps hearing.
    // After the play both answer, hence two entries.
    scene_->registTouchGesture("late", [this](int k, const std::string& name) {
        gestures_.push_back("late " + std::to_string(k) + ":" + name);
    });
    swipe(100, 100, 0, 50);
    EXPECT_EQ(gestures_, std::vector<std::string>{"late 1:위쪽"});
    gestures_.clear();
    scene_->playAllTouchGesture("modal");
    swipe(100, 100, 0, 50);
    EXPECT_EQ(gestures_.size(), 2u);
}

TEST_F(Gesture, HeldHooksPlayOnlyWhenEveryTagThatHeldThemIsReleased) {
    struct Step {
        const char* op;  // "hold", "release", "pause" or "play"
        const char* tag;
        bool heard;
    };
    // Rows share one running state, so their order matters. Holds stack: after A, B and a release
    // of A, B still silences the hook. A pause replaces the stack, so after hold A and pause C,
    // releasing C is enough.
    const Step steps[] = {
        {"hold", "A", false},    {"hold", "B", false},    {"release", "B", false},
        {"release", "A", true},  {"release", "A", true},  // no hold of A is left to take
        {"hold", "A", false},    {"hold", "B", false},    {"release", "A", false},
        {"release", "B", true},  {"hold", "A", false},    {"hold", "A", false},
        {"release", "A", false},  // two holds under one tag (a blocker leaving while its successor stands)
        {"release", "A", true},  {"hold", "A", false},    {"hold", "B", false},
        {"play", "B", true},  // the plain operations still overwrite and clear
        {"hold", "A", false},    {"pause", "C", false},   {"release", "C", true},
    };
    for (const Step& s : steps) {
        const std::string op = s.op;
        if (op == "hold") scene_->holdAllTouchGesture(s.tag);
        else if (op == "release") scene_->releaseAllTouchGesture(s.tag);
        else if (op == "pause") scene_->pauseAllTouchGesture(s.tag);
        else scene_->playAllTouchGesture(s.tag);
        gestures_.clear();
        swipe(100, 100, 0, 50);
        EXPECT_EQ(gestures_.size(), s.heard ? 1u : 0u) << op << " " << s.tag;
    }
}

TEST_F(Gesture, AHookRegisteredWithEarlierHoldsKeepsThem) {
    kova::GestureHook hook;
    hook.func = [this](int, const std::string& name) { gestures_.push_back(name); };
    hook.earlierStops = {vm::Value("A"), vm::Value("B")};  // a record with the holds but no newest tag
    // Registration fills the empty newest tag from the end of the earlier ones: {A, B} becomes
    // stop B with {A} left.
    scene_->touchGestures.regist("saved", std::move(hook));
    scene_->touchGestures.unregist("log");
    auto saved = scene_->touchGestures.find("saved");
    EXPECT_EQ(saved->stop, vm::Value("B"));
    EXPECT_EQ(saved->earlierStops, std::vector<vm::Value>{vm::Value("A")});
    scene_->releaseAllTouchGesture("B");
    swipe(100, 100, 0, 50);
    EXPECT_TRUE(gestures_.empty());
    scene_->releaseAllTouchGesture("A");
    swipe(100, 100, 0, 50);
    EXPECT_EQ(gestures_, std::vector<std::string>{"위쪽"});
}

TEST_F(Gesture, AFingerHeldStillPastOneSecondOfWallTimeIsALongTouch) {
    // No processor time passes while the finger is held; only the clock moves.
    press(300, 300);
    touchClock_ += 1.2;
    release(300, 300);
    frames(1);
    EXPECT_EQ(gestures_, std::vector<std::string>{"1:롱터치"});
    EXPECT_FALSE(tapped());
}

TEST_F(Gesture, TheManagersOwnClockCountsWallTimeWhileTheProcessIdles) {
    // No CPU work between the readings: a processor-time clock would hardly move.
    auto clock = defaultClock_;
    ASSERT_TRUE(clock);
    const double start = clock();
    // The bound leaves 10 ms of slack for coarse readings; there is no upper one because a sleep
    // may last longer than asked.
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_GE(clock() - start, 0.05);
}

}  // namespace
