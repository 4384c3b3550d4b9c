// Presses, press feedback, taps and misses: callbacks on the next frame's tick, the rest scale and
// moves that take the finger off a node.
#include <nlohmann/json.hpp>

#include "TouchFixture.h"
#include "api/animation/AnimMgr.h"
#include "api/animation/TweenSimple.h"
#include "engine/scene/Action.h"
#include "vm/Machine.h"

namespace {

using apitest::TouchTest;
using kova::Node;
using nlohmann::json;

// Presses and releases buttons and checks two kinds of effect. Some happen during the event
// itself, such as choosing or dropping the pressed node and stopping what a missed node was
// running. The down, up and miss callbacks are queued instead and run at the next frame, so the
// tests call frames() before they expect entries in events_. Callbacks made by record() write
// their name and the node's id there.
class Tap : public TouchTest {
protected:
    // Engine scale after the 0.2 s feedback has played out.
    std::pair<float, float> settledScale(const Node& n) {
        frames(15);
        return {n.node->scaleX(), n.node->scaleY()};
    }
};

TEST_F(Tap, ATapCallsUpOnThePressedNodeAndMissOnTheOthersNextFrame) {
    auto a = button("A", 0, 0, 100, 100);
    auto b = button("B", 200, 0, 100, 100);
    b->onTouchMiss = record("miss");
    b->runAction(std::make_unique<engine::MoveBy>(5.0f, engine::Vec2{100, 0}));
    ASSERT_EQ(b->node->numberOfRunningActions(), 1);
    const json still = {{"frame", 0.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 100.0}}}}};
    // With its last key at 500 the animation is far from done at the tap, so the missing timer
    // afterwards is the touch's doing.
    const json end = {{"frame", 500.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 100.0}}}}};
    api().animMgr().registAnimation({json{{"name", "long"}, {"nodes", {{{"idx", 1.0}, {"frames", {still, end}}}}}}.dump()});
    api().animMgr().run("long", 0, 0, std::nullopt, 0.01, std::nullopt, b);
    ASSERT_NE(api().FindTimer(kova::AnimMgr::timerId("B")), nullptr);
    press(50, 60);
    release(50, 60);
    EXPECT_EQ(b->node->numberOfRunningActions(), 0);  // at once
    EXPECT_FALSE(b->onAnim);
    EXPECT_EQ(api().FindTimer(kova::AnimMgr::timerId("B")), nullptr);
    EXPECT_EQ(events_, std::vector<std::string>{});
    frames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"down:A", "up:A", "miss:B"}));
    ASSERT_EQ(where_.size(), 3u);
    EXPECT_FLOAT_EQ(where_[1].x, 50);
    EXPECT_FLOAT_EQ(where_[2].y, 60);
    EXPECT_EQ(touch().touchNode, nullptr);
}

TEST_F(Tap, ATapOnNothingCallsNoCallbacks) {
    auto a = button("A", 0, 0, 100, 100);
    a->onTouchMiss = record("miss");
    // A miss needs some other node to have been pressed; a tap on empty space leaves A's miss
    // callback silent.
    tap(500, 500);
    frames(2);
    EXPECT_TRUE(events_.empty());
}

TEST_F(Tap, MovingOffTheNodeShrinksItBackAndNoTapReachesAnyone) {
    auto a = button("A", 0, 0, 100, 100);
    auto b = button("B", 300, 300, 100, 100);
    b->onTouchMiss = record("miss");
    press(50, 50);
    move(60, 50);
    EXPECT_EQ(touch().touchNode, a);
    // Outside A's box of 0 to 100, so the press is dropped here and not at the release. The 15
    // frames in settledScale also give a late up or miss time to show.
    move(150, 50);
    EXPECT_EQ(touch().touchNode, nullptr);
    release(150, 50);
    EXPECT_EQ(settledScale(*a), (std::pair<float, float>{1, 1}));
    EXPECT_EQ(events_, std::vector<std::string>{"down:A"});
}

TEST_F(Tap, AReleaseOutsideThePressedNodeShrinksItButCallsNoUp) {
    // A swipe-free release outside: the finger jumps out between two events without a move.
    auto a = button("A", 0, 0, 100, 100);
    auto b = button("B", 300, 300, 100, 100);
    b->onTouchMiss = record("miss");
    press(95, 50);
    // Ten points of travel is still a tap, and with no move A is still the pressed node at the
    // lift. Since 105 is outside its box it gets no up, while B is told of the miss.
    release(105, 50);
    frames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"down:A", "miss:B"}));
    EXPECT_EQ(settledScale(*a), (std::pair<float, float>{1, 1}));
}

TEST_F(Tap, PressFeedbackGrowsTheNodeByTenPointsFromItsFirstPressScale) {
    auto a = button("A", 0, 0, 100, 50);
    a->node->setScale(2);  // now covers 0..200 x 0..100
    press(50, 50);
    // Ten points over the unscaled size: 10 / 100 adds 0.1 to the x scale of 2 and 10 / 50 adds
    // 0.2 to the y scale, hence 2.1 and 2.2.
    EXPECT_EQ(settledScale(*a), (std::pair<float, float>{2.1f, 2.2f}));
    release(50, 50);
    EXPECT_EQ(settledScale(*a), (std::pair<float, float>{2, 2}));
    EXPECT_EQ(a->sx, 2.0);

    a->node->setScale(3);  // changed between the presses
    press(50, 50);
    // The first press stored 2 in sx as the rest scale and this press starts from it, so the 3 set
    // in between is lost.
    EXPECT_EQ(settledScale(*a), (std::pair<float, float>{2.1f, 2.2f}));
    release(50, 50);
    EXPECT_EQ(settledScale(*a), (std::pair<float, float>{2, 2}));
}

TEST_F(Tap, ATweenActionAsFeedbackRunsInsteadOfGrowing) {
    auto a = button("A", 0, 0, 100, 100);
    a->onTouchAnim = std::make_shared<kova::FadeTo>(0.1, 40);
    press(50, 50);
    frames(10);
    EXPECT_EQ(a->node->opacity(), 40);
    EXPECT_FLOAT_EQ(a->node->scaleX(), 1);
    EXPECT_EQ(a->opacity, 40);  // the action wrote its end state
}

TEST_F(Tap, AnAnimationAsFeedbackPlaysItsSecondTrackOrItsOnlyOne) {
    auto track = [](double idx, double opacity) {
        json frame = {{"frame", 0.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", opacity}}}}};
        json end = {{"frame", 5.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", opacity}}}}};
        return json{{"idx", idx}, {"frames", {frame, end}}};
    };
    api().animMgr().registAnimation({json{{"name", "two"}, {"nodes", {track(1, 10), track(2, 20)}}}.dump()});
    api().animMgr().registAnimation({json{{"name", "one"}, {"nodes", {track(1, 30)}}}.dump()});
    struct Case {
        const char* anim;
        int opacity;
    };
    // Of two tracks the second plays (20), a single track plays itself (30), and a name that is
    // not registered changes nothing (255) yet still rules out the growing.
    for (const Case c : {Case{"two", 20}, Case{"one", 30}, Case{"none", 255}}) {
        auto a = button(std::string("A_") + c.anim, 0, 0, 100, 100);
        a->onTouchAnim = std::string(c.anim);
        press(50, 50);
        frames(3);
        EXPECT_EQ(a->node->opacity(), c.opacity) << c.anim;
        EXPECT_FLOAT_EQ(a->node->scaleX(), 1) << c.anim;  // no growing beside an animation
        release(50, 50);
        api().DetachDisplay(a);
    }
}

TEST_F(Tap, DeferredCallbacksSkipNodesThatExitedBeforeTheNextFrame) {
    auto a = button("A", 0, 0, 100, 100);
    auto b = button("B", 300, 300, 100, 100);
    b->onTouchMiss = record("miss");
    tap(50, 50);
    api().DetachDisplay(a);
    api().DetachDisplay(b);
    // Both nodes left after their calls were queued, so even the down of a press that did happen
    // is dropped.
    frames(2);
    EXPECT_TRUE(events_.empty());
}

TEST_F(Tap, TheUpCallbackIsTheOneSetAtRelease) {
    auto a = button("A", 0, 0, 100, 100);
    press(50, 50);
    a->onTouchUp = record("later-up");
    release(50, 50);
    a->onTouchUp = record("too-late");
    frames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"down:A", "later-up:A"}));
}

TEST_F(Tap, ACallbackMayDetachNodesAndRegisterNewOnes) {
    auto a = button("A", 0, 0, 100, 100);
    auto b = button("B", 0, 0, 50, 50, -1);
    b->onTouchMiss = [this](std::optional<engine::Vec2>, Node& n) {
        events_.push_back("miss:" + n.id);
        // The list of nodes changes here while the queued calls are being run. A beats B at (40,
        // 40) by priority 0 over -1; after the first tap C stands in its place and wins the second
        // the same way.
        api().DetachDisplay(api().FindNode("A"));
        button("C", 0, 0, 100, 100);
    };
    tap(40, 40);
    frames(1);
    tap(40, 40);
    frames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"down:A", "up:A", "miss:B", "down:C", "up:C", "miss:B"}));
}

TEST_F(Tap, TouchesAlsoReachTheKeyHooksAsCode1000) {
    std::vector<std::string> keys;
    scene_->registKeyboard("k", [&](int press, int code, const vm::Value&, std::optional<kova::HookPoint> at) {
        keys.push_back(std::to_string(press) + "," + std::to_string(code) + "@" + std::to_string(int(at->x)) + "," +
                       std::to_string(int(at->y)));
    });
    press(10, 20);
    move(30, 40);
    release(50, 60);
    // The press gives 1 and the release 0, each with its own point; the move between them gives
    // nothing, and no frame is needed.
    EXPECT_EQ(keys, (std::vector<std::string>{"1,1000@10,20", "0,1000@50,60"}));
}

}  // namespace
