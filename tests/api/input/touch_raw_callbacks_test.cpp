// The seven lists of raw touch callbacks: what each is called with, replacement by id, removal,
// and failures that are printed while the event goes on.
#include <stdexcept>

#include "LogCapture.h"
#include "TouchFixture.h"

namespace {

using apitest::TouchTest;
using engine::Touch;
using engine::TouchPhase;

// Registers callbacks that write a short text into calls_, sends touches through the dispatcher
// and compares the whole list, so both the content and the order of the calls are pinned. Point
// callbacks note one finger's coordinates, touches callbacks the ids in the event. The raw calls
// arrive during dispatch, while the button's own down and up calls need a frame.
class RawCallbacks : public TouchTest {
protected:
    kova::TouchManager::PointCallback point(const std::string& kind) {
        return [this, kind](double x, double y, double z) {
            calls_.push_back(kind + " " + std::to_string(int(x)) + "," + std::to_string(int(y)) + "," +
                             std::to_string(int(z)));
        };
    }
    kova::TouchManager::TouchesCallback touches(const std::string& kind) {
        return [this, kind](const std::vector<Touch>& t) {
            std::string s = kind;
            for (const Touch& one : t) s += " " + std::to_string(one.id);
            calls_.push_back(s);
        };
    }
    std::vector<std::string> calls_;
};

TEST_F(RawCallbacks, EveryListHearsItsPhase) {
    auto& t = touch();
    t.addTouchBeganCallback("a", point("began"));
    t.addTouchMovedCallback("a", point("moved"));
    t.addTouchEndedCallback("a", point("ended"));
    t.addMultiTouchBeganCallback("a", touches("mbegan"));
    t.addMultiTouchMovedCallback("a", touches("mmoved"));
    t.addMultiTouchEndedCallback("a", touches("mended"));
    t.addMultiTouchCanceledCallback("a", touches("mcancel"));
    input().dispatchTouches(TouchPhase::Began, {{0, 10, 20}, {1, 30, 40}});
    input().dispatchTouches(TouchPhase::Moved, {{1, 35, 45}});
    input().dispatchTouches(TouchPhase::Ended, {{0, 11, 21}});
    input().dispatchTouches(TouchPhase::Cancelled, {{1, 35, 45}});
    // Within an event the single-finger lists come first, once per finger with z 0, then the
    // multi-touch list once with just the fingers of that event: the lift of finger 0 reports 0
    // alone although 1 is still down. The cancel reaches its multi-touch list and no single-finger
    // one.
    EXPECT_EQ(calls_, (std::vector<std::string>{"began 10,20,0", "began 30,40,0", "mbegan 0 1", "moved 35,45,0",
                                                "mmoved 1", "ended 11,21,0", "mended 0", "mcancel 1"}));
}

TEST_F(RawCallbacks, ASecondCallbackUnderAnIdReplacesTheFirstAndRemovalEndsIt) {
    auto& t = touch();
    t.addTouchBeganCallback("x", point("first"));
    t.addTouchBeganCallback("x", point("second"));
    t.addTouchBeganCallback("y", point("other"));
    press(1, 2);
    release(1, 2);
    EXPECT_EQ(calls_, (std::vector<std::string>{"second 1,2,0", "other 1,2,0"}));
    calls_.clear();
    t.removeTouchBeganCallback("x");
    // Removing an id that was not added does nothing, and y goes on hearing.
    t.removeTouchBeganCallback("nobody");
    press(3, 4);
    EXPECT_EQ(calls_, std::vector<std::string>{"other 3,4,0"});
}

TEST_F(RawCallbacks, AFailurePrintsItsTextAndTheEventGoesOn) {
    testing_support::LogCapture log;
    auto& t = touch();
    t.addTouchBeganCallback("bad", [](double, double, double) { throw std::runtime_error("raw began broke"); });
    t.addTouchBeganCallback("good", point("good"));
    t.addMultiTouchEndedCallback("bad", [](const std::vector<Touch>&) { throw std::runtime_error("raw ended broke"); });
    button("A", 0, 0, 100, 100);
    tap(50, 50);
    frames(1);
    EXPECT_TRUE(log.contains("raw began broke"));
    EXPECT_TRUE(log.contains("raw ended broke"));
    EXPECT_EQ(calls_, std::vector<std::string>{"good 50,50,0"});
    // One raw callback throws at the press and another at the lift, yet the button gets both its
    // calls, so a broken callback does not cost a node its tap.
    EXPECT_EQ(events_, (std::vector<std::string>{"down:A", "up:A"}));
}

}  // namespace
