// Actions and easing curves stepped by hand, as the frame loop steps them, and the manager that steps
// the nodes of the running scene.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Action.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Easing.h"
#include "engine/scene/Node.h"

using namespace engine;

namespace {

// The first step of a run only starts the clock; then time advances by dt.
void advance(Node& n, float seconds, float dt = 1.0f / 60) {
    // The min shortens the last step so the total does not overshoot: 0.04 s becomes two steps of
    // 1/60 and one of about 0.0067. The 1e-6 margin avoids an extra sliver of a step when the
    // float sum lands just short of the end.
    for (float t = 0; t < seconds - 1e-6f; t += dt) n.stepActions(std::min(dt, seconds - t));
}

// Spends the clock-starting step with dt 0, so that times given to advance afterwards count from
// the very beginning of the action.
Node::Ptr running(ActionPtr a) {
    auto n = Node::create();
    n->runAction(std::move(a));
    n->stepActions(0);
    return n;
}

}  // namespace

TEST(Easing, CurvesAtChosenTimes) {
    struct Case {
        Ease curve;
        float rate, t, want;
    };
    // Rate matters for the power curves: In is t^rate, so 0.25^0.5 = 0.5, and Out is t^(1/rate),
    // so 0.25^2 = 0.0625. InOut joins two scaled halves: at 0.25 with rate 2 it gives 0.5 * 0.5^2
    // = 0.125. The Back and Elastic values outside 0..1 are intended overshoot.
    const Case cases[] = {
        {Ease::SineIn, 1, 0.5f, 0.292893f},     {Ease::SineOut, 1, 0.5f, 0.707107f},
        {Ease::SineInOut, 1, 0.25f, 0.146447f}, {Ease::BounceOut, 1, 0.2f, 0.3025f},
        {Ease::BounceOut, 1, 0.5f, 0.765625f},  {Ease::BounceIn, 1, 0.5f, 0.234375f},
        {Ease::BounceInOut, 1, 0.25f, 0.1171875f}, {Ease::BounceInOut, 1, 0.75f, 0.8828125f},
        {Ease::BackIn, 1, 0.5f, -0.0876975f},   {Ease::BackOut, 1, 0.5f, 1.0876975f},
        {Ease::BackInOut, 1, 0.25f, -0.0996818f}, {Ease::BackInOut, 1, 0.75f, 1.0996818f},
        {Ease::ElasticIn, 1, 0.5f, -0.015625f}, {Ease::ElasticOut, 1, 0.5f, 1.015625f},
        {Ease::ElasticInOut, 1, 0.25f, -0.0078125f}, {Ease::ElasticInOut, 1, 0.75f, 1.0078125f},
        {Ease::In, 0.5f, 0.25f, 0.5f},          {Ease::Out, 0.5f, 0.25f, 0.0625f},
        {Ease::In, 3, 0.5f, 0.125f},            {Ease::InOut, 2, 0.25f, 0.125f},
        {Ease::InOut, 2, 0.75f, 0.875f},        {Ease::InOut, 0.5f, 0.125f, 0.25f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(easeValue(c.curve, c.t, c.rate), c.want, 1e-4f) << int(c.curve) << " at " << c.t;
    // Walks the enum by number and relies on InOut being its last value; a curve added behind it
    // would escape this check. Starting at 0 and ending at 1 is what lets an eased action begin
    // and finish in the right place.
    for (int e = 0; e <= int(Ease::InOut); ++e) {
        EXPECT_NEAR(easeValue(Ease(e), 0, 2), 0, 1e-5f) << e;
        EXPECT_NEAR(easeValue(Ease(e), 1, 2), 1, 1e-5f) << e;
    }
}

TEST(Actions, RateEasedFadeShowsTheCurve) {
    struct Case {
        Ease curve;
        float rate, at;
        int want;
    };
    // The opacity wanted is the curve value times 255: In with rate 0.5 at 0.25 s gives 0.5 * 255
    // = 127.5, about 128. The tolerance of 1 below leaves room for rounding to whole opacities.
    const Case cases[] = {{Ease::In, 0.5f, 0.25f, 128}, {Ease::In, 0.5f, 0.5f, 180}, {Ease::Out, 0.5f, 0.25f, 16},
                          {Ease::SineOut, 1, 0.5f, 180}, {Ease::InOut, 2, 0.25f, 32}};
    for (const Case& c : cases) {
        auto n = Node::create();
        // FadeTo starts from the opacity the node has when it runs, so this makes the range 0 to
        // 255.
        n->setOpacity(0);
        n->runAction(std::make_unique<EaseAction>(c.curve, std::make_unique<FadeTo>(1, 255), c.rate));
        n->stepActions(0);
        advance(*n, c.at);
        EXPECT_NEAR(n->opacity(), c.want, 1) << int(c.curve) << " at " << c.at;
    }
}

TEST(Actions, SimpleActionsHalfwayAndAtTheEnd) {
    struct Case {
        const char* name;
        // A factory and not an action, because runAction takes ownership and the test also needs
        // an instance to ask for the duration.
        std::function<ActionPtr()> make;
        std::function<void(Node&)> setUp;
        std::function<float(Node&)> read;
        float half, end;
    };
    auto x = [](Node& n) { return n.position().x; };
    auto y = [](Node& n) { return n.position().y; };
    // Where setUp is empty the action starts from the node's defaults: FadeTo goes from 255 to 55
    // and is at 155 halfway. RotateTo from 350 to 10 passes 180, as it does not look for the
    // shorter way round. The delayed move lasts 2 s in all, so halfway it has not moved yet.
    const Case cases[] = {
        {"MoveBy", [] { return std::make_unique<MoveBy>(1, Vec2{10, -20}); }, [](Node& n) { n.setPosition(100, 100); }, y, 90, 80},
        {"MoveTo", [] { return std::make_unique<MoveTo>(1, Vec2{50, 60}); }, [](Node& n) { n.setPosition(10, 0); }, x, 30, 50},
        {"JumpTo x", [] { return std::make_unique<JumpTo>(1, Vec2{100, 0}, 50, 1); }, [](Node&) {}, x, 50, 100},
        {"JumpTo hop", [] { return std::make_unique<JumpTo>(1, Vec2{100, 0}, 50, 1); }, [](Node&) {}, y, 50, 0},
        {"RotateTo", [] { return std::make_unique<RotateTo>(1, 90); }, [](Node&) {}, [](Node& n) { return n.rotation(); }, 45, 90},
        {"RotateTo back", [] { return std::make_unique<RotateTo>(1, 10); }, [](Node& n) { n.setRotation(350); },
         [](Node& n) { return n.rotation(); }, 180, 10},
        {"FadeTo", [] { return std::make_unique<FadeTo>(1, 55); }, [](Node&) {}, [](Node& n) { return float(n.opacity()); }, 155, 55},
        {"ScaleTo", [] { return std::make_unique<ScaleTo>(1, 2, 3); }, [](Node&) {}, [](Node& n) { return n.scaleY(); }, 2, 3},
        {"ScaleBy", [] { return std::make_unique<ScaleBy>(1, 2, 2); }, [](Node& n) { n.setScale(0.5f); },
         [](Node& n) { return n.scaleX(); }, 0.75f, 1},
        {"TintTo", [] { return std::make_unique<TintTo>(1, Color3B{255, 0, 100}); }, [](Node& n) { n.setColor({55, 200, 0}); },
         [](Node& n) { return float(n.color().r); }, 155, 255},
        {"Delay then move", [] { return make<Sequence>(std::make_unique<DelayTime>(1), std::make_unique<MoveTo>(1, Vec2{10, 0})); },
         [](Node&) {}, x, 0, 10},
    };
    for (const Case& c : cases) {
        auto n = Node::create();
        c.setUp(*n);
        n->runAction(c.make());
        n->stepActions(0);
        advance(*n, c.make()->duration() / 2);
        EXPECT_NEAR(c.read(*n), c.half, 0.6f) << c.name;
        // Runs to one and a half times the duration, so this also shows that the end value holds
        // and the finished action is removed.
        advance(*n, c.make()->duration());
        EXPECT_NEAR(c.read(*n), c.end, 0.01f) << c.name;
        EXPECT_EQ(n->numberOfRunningActions(), 0) << c.name;
    }
}

// Scripts give absolute angles and the node keeps the target as its angle, so the engine must end on it.
TEST(Actions, RotateToTurnsStraightToTheTargetWholeTurnsIncluded) {
    struct Case {
        float from, to, half;
    };
    // The halfway angle is the plain mean, with no wrapping: 720 to 90 gives 405, and 90 to -270
    // gives -90. The last pair has fractions for which start plus difference may miss the target
    // by a rounding error.
    const Case cases[] = {{0, 720, 360}, {0, 360, 180}, {90, -270, -90}, {720, 90, 405}, {-30, 30, 0}, {0.1f, 720.3f, 360.2f}};
    for (const Case& c : cases) {
        auto n = Node::create();
        n->setRotation(c.from);
        n->runAction(std::make_unique<RotateTo>(1, c.to));
        n->stepActions(0);
        advance(*n, 0.5f);
        EXPECT_NEAR(n->rotation(), c.half, 0.01f) << c.from << " to " << c.to;
        advance(*n, 0.5f);
        // Compared exactly and not with a tolerance: the final angle must be the target itself.
        EXPECT_EQ(n->rotation(), c.to) << c.from << " to " << c.to;
    }
}

TEST(Actions, SequenceAndSpawnCombine) {
    // Up 10 in the first second, down 10 in the second. So y is 5 at 0.5 s on the way up, 5 again
    // at 1.5 s on the way down, and 0 once the sequence is over.
    auto seq = running(make<Sequence>(std::make_unique<MoveBy>(1, Vec2{0, 10}), std::make_unique<MoveBy>(1, Vec2{0, -10})));
    advance(*seq, 0.5f);
    EXPECT_NEAR(seq->position().y, 5, 0.01f);
    advance(*seq, 1.0f);
    EXPECT_NEAR(seq->position().y, 5, 0.01f);
    advance(*seq, 1.0f);
    EXPECT_NEAR(seq->position().y, 0, 0.01f);

    // A spawn lasts as long as its longest part: the second scale goes on for another second after
    // the first has ended.
    auto spawn = running(make<Spawn>(std::make_unique<ScaleTo>(1, 2, 2), std::make_unique<ScaleTo>(2, 3, 3)));
    advance(*spawn, 1.0f);
    EXPECT_NEAR(spawn->scaleX(), 2, 0.01f);  // the later one wins while both run
    advance(*spawn, 1.0f);
    EXPECT_NEAR(spawn->scaleX(), 3, 0.01f);

    int calls = 0;
    auto withCall = running(make<Sequence>(std::make_unique<DelayTime>(0.5f), std::make_unique<CallFunc>([&] { ++calls; }),
                                           std::make_unique<DelayTime>(0.5f)));
    // The call sits at 0.5 s, so 0.4 s does not reach it. The next advance goes past the end of
    // the sequence, and the call must still have run just once.
    advance(*withCall, 0.4f);
    EXPECT_EQ(calls, 0);
    advance(*withCall, 1.0f);
    EXPECT_EQ(calls, 1);
}

TEST(Actions, SideBySideMovesAddUpAndStopAllFreezes) {
    auto n = Node::create();
    // MoveBy has to add its share to the current position at each step; setting start plus offset
    // would let the last action erase the others. After 1 s x is 10 from the first and half of 30
    // from the third, 25 in total.
    n->runAction(std::make_unique<MoveBy>(1, Vec2{10, 0}));
    n->runAction(std::make_unique<MoveBy>(1, Vec2{0, 20}));
    n->runAction(std::make_unique<MoveBy>(2, Vec2{30, 0}));
    EXPECT_EQ(n->numberOfRunningActions(), 3);
    n->stepActions(0);
    advance(*n, 1.0f);
    EXPECT_NEAR(n->position().x, 25, 0.01f);
    EXPECT_NEAR(n->position().y, 20, 0.01f);
    // The two moves of 1 s have ended and left the node; the one of 2 s is still running when it
    // is stopped.
    EXPECT_EQ(n->numberOfRunningActions(), 1);
    n->stopAllActions();
    EXPECT_EQ(n->numberOfRunningActions(), 0);
    advance(*n, 1.0f);
    EXPECT_NEAR(n->position().x, 25, 0.01f);
}

TEST(Actions, RepeatForeverAndBlink) {
    // One cycle is 1 s: down to 0 in the first half and back to 255 in the second. The loop
    // samples at 0.25, 0.75, 1.25 and 1.75 s, each the middle of a fade, so about 128 is expected
    // whatever the direction.
    auto n = running(std::make_unique<RepeatForever>(
        make<Sequence>(std::make_unique<FadeTo>(0.5f, 0), std::make_unique<FadeTo>(0.5f, 255))));
    for (float at : {0.25f, 0.5f, 0.5f, 0.5f}) {  // a quarter, then every half cycle
        advance(*n, at);
        EXPECT_NEAR(n->opacity(), 128, 2);
    }
    advance(*n, 0.25f);  // 2.0 s: a cycle boundary
    EXPECT_NEAR(n->opacity(), 255, 2);
    EXPECT_EQ(n->numberOfRunningActions(), 1);
    n->stopAllActions();
    EXPECT_EQ(n->numberOfRunningActions(), 0);

    // Two blinks in 1 s make cycles of 0.5 s, hidden first and shown second. The samples fall at
    // 0.1 s hidden, 0.3 s shown, 0.6 s hidden and 1.1 s, after the end, where the node must be
    // left visible.
    auto b = running(std::make_unique<Blink>(1, 2));
    advance(*b, 0.1f);
    EXPECT_FALSE(b->isVisible());
    advance(*b, 0.2f);
    EXPECT_TRUE(b->isVisible());
    advance(*b, 0.3f);
    EXPECT_FALSE(b->isVisible());
    advance(*b, 0.5f);
    EXPECT_TRUE(b->isVisible());
}

TEST(Actions, OvershootingEaseOnASequenceEndsExactly) {
    // These curves run backwards at times, and the elastic and back ones also leave 0..1. The
    // sequence therefore has to step back into parts it had already finished and undo them.
    for (Ease e : {Ease::ElasticInOut, Ease::BackInOut, Ease::BounceOut, Ease::ElasticOut}) {
        // The vertical shake: down, back, up, back.
        std::vector<ActionPtr> moves;
        // The four moves add up to zero, so any part left half done or applied twice shows as a y
        // other than 100.
        for (float dy : {10.0f, -10.0f, -10.0f, 10.0f}) moves.push_back(std::make_unique<MoveBy>(0.25f, Vec2{0, dy}));
        auto n = Node::create();
        n->setPosition(5, 100);
        n->runAction(std::make_unique<EaseAction>(e, std::make_unique<Sequence>(std::move(moves))));
        n->stepActions(0);
        advance(*n, 1.1f);
        EXPECT_NEAR(n->position().y, 100, 0.01f) << int(e);
        EXPECT_NEAR(n->position().x, 5, 0.01f) << int(e);
    }
}

// A power curve under an overshooting one is handed t below 0 and above 1: the node stays on
// screen (no NaN position) and ends where it should. An ease without an inner action does nothing.
TEST(Actions, PowerCurvesUnderAnOvershootingCurveStayFinite) {
    for (Ease outer : {Ease::BackIn, Ease::BackOut, Ease::ElasticInOut}) {
        for (Ease inner : {Ease::In, Ease::Out, Ease::InOut}) {
            auto n = Node::create();
            n->setPosition(0, 0);
            // With rate 0.5 the inner curve takes a square root, which is NaN for a negative
            // argument, and the outer curve can produce such arguments by overshooting.
            n->runAction(std::make_unique<EaseAction>(
                outer, std::make_unique<EaseAction>(inner, std::make_unique<MoveBy>(1, Vec2{100, 0}), 0.5f)));
            n->stepActions(0);
            bool finite = true;
            // 66 steps of 1/60 make 1.1 s, a little past the end. Finiteness is gathered over
            // every step, because a bad position in the middle would not show in the final one.
            for (int i = 0; i < 66; ++i) {
                n->stepActions(1.0f / 60);
                finite = finite && std::isfinite(n->position().x);
            }
            EXPECT_TRUE(finite) << int(outer) << " over " << int(inner);
            EXPECT_NEAR(n->position().x, 100, 0.01f) << int(outer) << " over " << int(inner);
        }
    }
    auto n = Node::create();
    // The missing inner action must neither be followed nor keep the node busy: the ease counts as
    // finished and is removed.
    n->runAction(std::make_unique<EaseAction>(Ease::SineIn, nullptr));
    advance(*n, 0.1f);
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

TEST(Actions, SequenceDoesNothingMoreAfterItsNodeStopsAllActions) {
    // A step of one second passes over the call and into what follows it.
    const auto build = [](Node*& node, int& after) {
        // The lambda stops the very actions whose step is still on the call stack, so the sequence
        // has to notice this when the call returns. Going on would move x to 10 and raise after to
        // 1.
        return make<Sequence>(std::make_unique<DelayTime>(0.1f), std::make_unique<CallFunc>([&node] { node->stopAllActions(); }),
                              std::make_unique<MoveBy>(0.5f, Vec2{10, 0}), std::make_unique<CallFunc>([&after] { ++after; }));
    };
    // Each wrapper could carry on in its own way once the inner sequence returns: RepeatForever by
    // starting another round, the outer Sequence by going on to its instant scale to 3, Spawn by
    // treating its part as still running.
    const std::function<ActionPtr(ActionPtr)> wrappers[] = {
        [](ActionPtr a) { return a; },
        [](ActionPtr a) { return std::make_unique<RepeatForever>(std::move(a)); },
        [](ActionPtr a) { return make<Sequence>(std::move(a), std::make_unique<ScaleTo>(0, 3, 3)); },
        [](ActionPtr a) { return make<Spawn>(std::move(a)); },
    };
    int which = 0;
    for (const auto& wrap : wrappers) {
        Node* node = nullptr;
        int after = 0;
        // The node exists only after the action has been built, so the call captures the pointer
        // by reference and it is filled in on the next line. That is early enough: the step of 0
        // inside running does not reach the call at 0.1 s.
        auto n = running(wrap(build(node, after)));
        node = n.get();
        n->stepActions(1.0f);
        EXPECT_EQ(n->position().x, 0) << which;
        EXPECT_EQ(n->scaleX(), 1) << which;
        EXPECT_EQ(after, 0) << which;
        EXPECT_EQ(n->numberOfRunningActions(), 0) << which;
        ++which;
    }
}

TEST(Actions, SpawnDoesNothingMoreAfterOneOfItsActionsStopsTheNode) {
    Node* node = nullptr;
    // The stopper is the first part of the spawn, so it acts before the move in the same step. Had
    // the move run as well, x would be 5 after 0.5 s.
    auto stopper = make<Sequence>(std::make_unique<DelayTime>(0.1f),
                                  std::make_unique<CallFunc>([&node] { node->stopAllActions(); }));
    auto n = running(make<Spawn>(std::move(stopper), std::make_unique<MoveBy>(1.0f, Vec2{10, 0})));
    node = n.get();
    n->stepActions(0.5f);  // the move, after the stopper in the same step, must not run
    EXPECT_EQ(n->position().x, 0);
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

namespace {

// The running scene as the frame loop keeps it, without a window: the flag its nodes share, the
// manager that steps them, and a log of steps in which each frame begins with "|".
struct Stage {
    // Declared first, so it exists before flag takes its address and is destroyed after the flag,
    // the held nodes and the scene.
    ActionManager manager;
    RedrawFlag flag{true, &manager};
    // Tally actions keep a reference to this, so it stands before the members that own nodes and
    // outlives them.
    std::vector<std::string> log;
    std::vector<Node::Ptr> held;  // nodes kept alive outside the scene
    Node::Ptr scene = Node::create();

    // From here on, nodes added below scene share the flag and through it reach the manager.
    Stage() { scene->enterScene(&flag); }
    // Leaves with clean-up while the flag and the manager still exist.
    ~Stage() { scene->leaveScene(true); }
    void frame(float dt = 1.0f / 60) {
        log.push_back("|");
        manager.update(dt);
    }
    Node::Ptr node(bool inScene = true) {
        auto n = Node::create();
        if (inScene) scene->addChild(n);
        // The extra reference lets a test take a node out of the scene, even from within its own
        // action, without destroying it.
        held.push_back(n);
        return n;
    }
    // Notes "name" at each of its steps and then calls onStep; ends after `steps` steps, 0 for never.
    ActionPtr tally(std::string name, int steps = 0, std::function<void(int step)> onStep = {});
};

class Tally : public Action {
public:
    // The base duration of 0 does not matter for the end of the action, since isDone goes by the
    // number of steps.
    Tally(std::vector<std::string>& log, std::string name, int steps, std::function<void(int)> onStep)
        : Action(0), log_(log), name_(std::move(name)), steps_(steps), onStep_(std::move(onStep)) {}
    void step(float dt) override {
        log_.push_back(name_);
        ++taken_;
        Action::step(dt);
        // Comes last: the note is then in the log ahead of anything the callback causes, and no
        // member is used after a callback that may stop the node's actions.
        if (onStep_) onStep_(taken_);
    }
    // With steps at 0 the first condition fails and the action goes on until something stops it.
    bool isDone() const override { return steps_ > 0 && taken_ >= steps_; }
    void update(float) override {}

private:
    std::vector<std::string>& log_;
    std::string name_;
    int steps_, taken_ = 0;
    std::function<void(int)> onStep_;
};

ActionPtr Stage::tally(std::string name, int steps, std::function<void(int)> onStep) {
    return std::make_unique<Tally>(log, std::move(name), steps, std::move(onStep));
}

using Log = std::vector<std::string>;

}  // namespace

// Which nodes the manager steps, frame by frame, as nodes start, end, stop, enter and leave.
TEST(ActionManager, StepsTheNodesWithActionsInTheRunningScene) {
    struct Case {
        const char* name;
        std::function<void(Stage&)> play;
        // The expected log, with "|" at the start of each frame; listedAfter is the number of
        // nodes the manager still lists at the end.
        Log want;
        size_t listedAfter;
    };
    const Case cases[] = {
        {"started outside the scene, stepped once it enters",
         [](Stage& s) {
             auto n = s.node(false);
             n->runAction(s.tally("n"));
             // The node already has an action but is outside the scene, so this frame logs only
             // its "|".
             s.frame();
             s.scene->addChild(n);
             s.frame();
         },
         {"|", "|", "n"}, 1},
        {"a subtree entering brings every node of it with actions",
         [](Stage& s) {
             auto p = s.node(false), c = s.node(false), rest = s.node(false);
             // c gets its action before p, yet p is stepped first: on entering, the subtree joins
             // parent before child. The node between them has no actions and is not listed, which
             // makes two.
             c->runAction(s.tally("c"));
             p->runAction(s.tally("p"));
             p->addChild(rest);
             rest->addChild(c);
             s.scene->addChild(p);
             s.frame();
         },
         {"|", "p", "c"}, 2},
        {"started in the scene; leaves when its last action ends",
         [](Stage& s) {
             // Two steps use up the action, so the third frame is empty and the list ends with no
             // node.
             s.node()->runAction(s.tally("n", 2));
             s.frame();
             s.frame();
             s.frame();
         },
         {"|", "n", "|", "n", "|"}, 0},
        {"a node's actions in start order; one ending keeps the node",
         [](Stage& s) {
             auto n = s.node();
             // a ends after one step; b still runs, so the node stays listed and keeps its place.
             n->runAction(s.tally("a", 1));
             n->runAction(s.tally("b"));
             s.frame();
             s.frame();
         },
         {"|", "a", "b", "|", "b"}, 1},
        {"leaving without clean-up keeps the actions unstepped; entering again resumes them",
         [](Stage& s) {
             auto n = s.node();
             n->runAction(s.tally("n"));
             s.frame();
             // Without clean-up the node leaves the manager's list but keeps its action, which
             // waits through the next frame.
             n->removeFromParent(false);
             s.frame();
             s.scene->addChild(n);
             s.frame();
         },
         {"|", "n", "|", "|", "n"}, 1},
        {"clean-up stops the actions",
         [](Stage& s) {
             auto n = s.node();
             n->runAction(s.tally("n"));
             s.frame();
             n->removeFromParent(true);
             // Clean-up removed the action, so entering again brings nothing to step.
             s.scene->addChild(n);
             s.frame();
         },
         {"|", "n", "|"}, 0},
        {"stopAllActions leaves",
         [](Stage& s) {
             auto n = s.node();
             n->runAction(s.tally("a"));
             n->runAction(s.tally("b"));
             s.frame();
             n->stopAllActions();
             s.frame();
         },
         {"|", "a", "b", "|"}, 0},
        {"stopping the last action leaves, stopping one of two does not",
         [](Stage& s) {
             auto n = s.node();
             // The returned pointer only names the action for stopAction; the node owns it.
             Action* a = n->runAction(s.tally("a"));
             Action* b = n->runAction(s.tally("b"));
             s.frame();
             n->stopAction(a);
             s.frame();
             n->stopAction(b);
             s.frame();
         },
         {"|", "a", "b", "|", "b", "|"}, 0},
        {"a call that stops its node's actions: the later ones are not stepped",
         [](Stage& s) {
             auto n = s.node();
             Node* raw = n.get();
             n->runAction(s.tally("a"));
             // The call stands between a and b in start order. It empties the node's actions while
             // they are being walked, so b is not stepped in this frame or the next.
             n->runAction(std::make_unique<CallFunc>([raw] { raw->stopAllActions(); }));
             n->runAction(s.tally("b"));
             s.frame();
             s.frame();
         },
         {"|", "a", "|"}, 0},
        {"an action that removes its node with clean-up; the nodes after it still step",
         [](Stage& s) {
             auto a = s.node(), b = s.node();
             // A plain pointer, because an owning one stored in the node's own action would make
             // the node keep itself alive.
             Node* raw = a.get();
             // The node drops out of the list while the manager is walking it; b, next in line,
             // must not be skipped because of that.
             a->runAction(s.tally("a", 0, [raw](int) { raw->removeFromParent(true); }));
             b->runAction(s.tally("b"));
             s.frame();
             s.frame();
         },
         {"|", "a", "b", "|", "b"}, 1},
        {"an action that takes its node out of the scene without clean-up",
         [](Stage& s) {
             auto a = s.node(), b = s.node();
             Node* raw = a.get();
             a->runAction(s.tally("a", 0, [raw](int) { raw->removeFromParent(false); }));
             b->runAction(s.tally("b"));
             s.frame();
             s.frame();
             // The action is still on the node although the manager now lists only b.
             EXPECT_EQ(a->numberOfRunningActions(), 1);
         },
         {"|", "a", "b", "|", "b"}, 1},
        {"an action that takes a later node out of the scene: that node is not stepped",
         [](Stage& s) {
             auto a = s.node(), b = s.node();
             Node* later = b.get();
             // b is in the list when the frame starts but leaves before its turn, so each node's
             // place has to be checked when the walk reaches it.
             a->runAction(s.tally("a", 0, [later](int) { later->removeFromParent(false); }));
             b->runAction(s.tally("b"));
             s.frame();
         },
         {"|", "a"}, 1},
        {"an action started on a resting node is first stepped next frame",
         [](Stage& s) {
             auto a = s.node(), rest = s.node();
             // The new node joins while the manager is walking, and the walk does not extend to
             // such late entries. The test on step 1 keeps later frames from starting another "r".
             a->runAction(s.tally("a", 0, [&s, rest](int step) {
                 if (step == 1) rest->runAction(s.tally("r"));
             }));
             s.frame();
             s.frame();
         },
         {"|", "a", "|", "a", "r"}, 2},
        {"an action started on a node stepped later this frame is stepped with it",
         [](Stage& s) {
             auto a = s.node(), b = s.node();
             // b is already listed and its turn is still to come, so the new action is taken along
             // in this frame, after the one b had.
             a->runAction(s.tally("a", 0, [&s, b](int step) {
                 if (step == 1) b->runAction(s.tally("b2"));
             }));
             b->runAction(s.tally("b"));
             s.frame();
         },
         {"|", "a", "b", "b2"}, 2},
        {"an action started on a node stepped earlier this frame waits for the next",
         [](Stage& s) {
             auto b = s.node(), a = s.node();
             // b joins the list first and has been stepped by the time a adds "b2" to it, so that
             // action waits until the second frame.
             b->runAction(s.tally("b"));
             a->runAction(s.tally("a", 0, [&s, b](int step) {
                 if (step == 1) b->runAction(s.tally("b2"));
             }));
             s.frame();
             s.frame();
         },
         {"|", "b", "a", "|", "b", "b2", "a"}, 2},
        {"a node that enters during the step is first stepped next frame",
         [](Stage& s) {
             auto a = s.node(), e = s.node(false);
             e->runAction(s.tally("e"));
             // e brings its action along when it enters, but it joins in mid-walk like any other
             // newcomer and waits a frame.
             a->runAction(s.tally("a", 0, [&s, e](int step) {
                 if (step == 1) s.scene->addChild(e);
             }));
             s.frame();
             s.frame();
         },
         {"|", "a", "|", "a", "e"}, 2},
        {"a node that dies in the scene leaves",
         [](Stage& s) {
             // Made here and not with s.node(), since held would keep them alive and they could
             // not die.
             auto root = Node::create(), n = Node::create();
             root->addChild(n);
             n->runAction(s.tally("n"));
             root->enterScene(&s.flag);
             n.reset();
             // The last reference goes while both nodes are still in the scene, without
             // leaveScene. The dying node has to take itself off the list, or the next frame would
             // step freed memory.
             root.reset();
             s.frame();
         },
         {"|"}, 0},
        {"a step inside a step does nothing",
         [](Stage& s) {
             auto a = s.node(), b = s.node();
             // If the inner update stepped a again, this callback would call it once more and
             // never return.
             a->runAction(s.tally("a", 0, [&s](int) { s.manager.update(1.0f / 60); }));
             b->runAction(s.tally("b"));
             s.frame();
         },
         {"|", "a", "b"}, 2},
    };
    for (const Case& c : cases) {
        // A fresh stage for each case, so no log or listed node carries over.
        Stage s;
        c.play(s);
        EXPECT_EQ(s.log, c.want) << c.name;
        EXPECT_EQ(s.manager.size(), c.listedAfter) << c.name;
    }
}

// The order between nodes is the order in which they joined, whatever their place in the tree.
TEST(ActionManager, NodesStepInTheOrderTheyJoined) {
    Stage s;
    auto front = Node::create(), back = Node::create(), under = Node::create();
    s.scene->addChild(front, 1);
    s.scene->addChild(back, 0);
    back->addChild(under);
    // The order of these three calls decides the order of stepping. Neither the second argument of
    // addChild nor the fact that back is the parent of under plays a part.
    front->runAction(s.tally("front"));
    under->runAction(s.tally("under"));
    back->runAction(s.tally("back"));
    s.frame();
    EXPECT_EQ(s.log, (Log{"|", "front", "under", "back"}));
    // Leaving and entering again puts a node at the end.
    s.log.clear();
    front->removeFromParent(false);
    s.scene->addChild(front, 1);
    s.frame();
    EXPECT_EQ(s.log, (Log{"|", "under", "back", "front"}));
}

// Letters and backlog lines at rest: only the node that acts is listed and stepped.
TEST(ActionManager, AThousandNodesAtRestLeaveOnlyTheOneThatActs) {
    Stage s;
    std::vector<Node::Ptr> rows;
    for (int r = 0; r < 10; ++r) {
        auto row = Node::create();
        s.scene->addChild(row);
        for (int i = 0; i < 100; ++i) {
            auto letter = Node::create();
            letter->setOpacity(0);
            letter->runAction(std::make_unique<FadeTo>(0.05f, 255));
            row->addChild(letter);
        }
        rows.push_back(row);
    }
    // This letter now has a fade and a tally but counts as one entry, and the rows have no
    // actions, so the list holds 1000 and not more.
    rows[3]->children()[42]->runAction(s.tally("moving"));
    EXPECT_EQ(s.manager.size(), 1000u);
    // The fade of 0.05 s takes three steps of 1/60 after the one that starts its clock; the fifth
    // frame leaves a spare for rounding.
    for (int i = 0; i < 5; ++i) s.frame();
    EXPECT_EQ(rows[9]->children()[99]->opacity(), 255);
    EXPECT_EQ(s.manager.size(), 1u);
    s.log.clear();
    for (int i = 0; i < 10; ++i) s.frame();
    EXPECT_EQ(std::count(s.log.begin(), s.log.end(), "moving"), 10);
    // Ten frame marks and ten notes, so nothing else was written.
    EXPECT_EQ(s.log.size(), 20u);
}

// Nodes that keep joining and leaving reuse the room the list already has.
TEST(ActionManager, JoiningAndLeavingEveryFrameDoesNotGrowTheList) {
    Stage s;
    std::vector<Node::Ptr> nodes;
    for (int i = 0; i < 20; ++i) nodes.push_back(s.node());
    auto churn = [&](int frame) {
        for (size_t i = 0; i < nodes.size(); ++i) {
            Node& n = *nodes[i];
            // The durations are 0, 0.01 or 0.02 s depending on the index, so nodes finish at
            // different frames and are started again here.
            if (n.numberOfRunningActions() == 0) n.runAction(std::make_unique<DelayTime>(0.01f * (i % 3)));
            // Each node leaves and enters again once every seven frames, which makes two or three
            // of the twenty in any one frame.
            if ((frame + i) % 7 == 0) {
                n.removeFromParent(false);
                s.scene->addChild(nodes[i]);
            }
        }
        s.manager.update(1.0f / 60);
    };
    // Ten frames cover more than one full round of seven, so the list has reached its working size
    // before its capacity is noted.
    for (int f = 0; f < 10; ++f) churn(f);
    const size_t room = s.manager.capacity();
    for (int f = 10; f < 500; ++f) churn(f);
    EXPECT_EQ(s.manager.capacity(), room);
    EXPECT_LE(s.manager.size(), nodes.size());
    // Many starts and stops within one frame, as a script may do between two frames.
    for (int i = 0; i < 1000; ++i) {
        // Each node starts and stops 50 times with no update in between, so room left by stopped
        // nodes has to be reused without waiting for a frame.
        nodes[i % nodes.size()]->runAction(std::make_unique<DelayTime>(1));
        nodes[i % nodes.size()]->stopAllActions();
    }
    EXPECT_EQ(s.manager.capacity(), room);
}
