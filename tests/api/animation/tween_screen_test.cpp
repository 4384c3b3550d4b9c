// What the engine shows while and after a tween runs, frame by frame at 1/60 s. The first frame after
// a run only starts the tween's clock, so 1 + 15 frames is a quarter second in.
#include <functional>

#include "TweenFixture.h"
#include "api/animation/TweenCombined.h"
#include "api/animation/TweenEase.h"
#include "api/animation/TweenSimple.h"
#include "api/animation/TweenTable.h"

namespace {

using apitest::shown;
using apitest::Shown;
using apitest::kH;
using apitest::TweenTest;
using kova::Node;
using kova::TweenPtr;

using TweenScreen = TweenTest;

// Each expected opacity is the curve at that moment times 255. EaseIn raises the elapsed fraction
// to the rate, EaseOut to one over the rate: at a quarter, 0.25^0.5 = 0.5 gives 127.5, and 0.25^2
// = 0.0625 gives 15.9. EaseInOut with rate 2 treats the two halves separately, so a quarter gives
// 0.5 x 0.5^2 = 0.125, or 31.9, and three quarters 1 - 0.125, or 223.1.
TEST_F(TweenScreen, RateEasedFadesFollowTheirCurve) {
    struct Case {
        const char* name;
        std::function<TweenPtr()> make;
        // Includes the frame that starts the clock: 16, 31, 46 and 61 are a quarter, a half, three
        // quarters and the whole of the second.
        int frames;
        double opacity;
    };
    auto fade = [] { return std::make_shared<kova::FadeTo>(1, 255); };
    const Case cases[] = {
        {"EaseIn 0.5, a quarter in", [&] { return std::make_shared<kova::EaseIn>(fade(), 0.5); }, 16, 128},
        {"EaseIn 0.5, half way", [&] { return std::make_shared<kova::EaseIn>(fade(), 0.5); }, 31, 180},
        {"EaseOut 0.5, a quarter in", [&] { return std::make_shared<kova::EaseOut>(fade(), 0.5); }, 16, 16},
        {"EaseInOut 2, a quarter in", [&] { return std::make_shared<kova::EaseInOut>(fade(), 2); }, 16, 32},
        {"EaseInOut 2, three quarters in", [&] { return std::make_shared<kova::EaseInOut>(fade(), 2); }, 46, 223},
        {"EaseOut 0.5, at the end", [&] { return std::make_shared<kova::EaseOut>(fade(), 0.5); }, 61, 255},
    };
    for (const Case& c : cases) {
        auto n = top("n");
        n->setOpacity(0);
        c.make()->run(*n);
        frames(c.frames);
        EXPECT_NEAR(shown(*n).opacity, c.opacity, 1) << c.name;
        // The stored field already holds the target in the cases that stop a quarter in; only the
        // engine side follows the curve.
        EXPECT_EQ(n->opacity, 255) << c.name;
    }
}

// Each easing class is wired to its curve: a one-second move of 1000 pixels a quarter second in. The
// expected fractions are the standard equations (back overshoot 1.70158, in-out 1.70158 x 1.525;
// elastic period 0.3 for all three; rate 2 for the power curves).
TEST_F(TweenScreen, EachEasingClassShowsItsCurve) {
    struct Case {
        const char* name;
        double rate;  // 0: a named curve, which takes none
        // Expected x in pixels. The move is 1000 long and starts at 0, so x is the eased fraction
        // times 1000: EaseIn at rate 2 gives 0.25^2 = 0.0625, hence 62.5. The negative values come
        // from curves that dip below the start.
        double thousandths;
    };
    const Case cases[] = {
        {"EaseSineIn", 0, 76.120},    {"EaseSineOut", 0, 382.683},    {"EaseSineInOut", 0, 146.447},
        {"EaseBounceIn", 0, 27.344},  {"EaseBounceOut", 0, 472.656},  {"EaseBounceInOut", 0, 117.188},
        {"EaseBackIn", 0, -64.137},   {"EaseBackOut", 0, 817.410},    {"EaseBackInOut", 0, -99.682},
        {"EaseElasticIn", 0, -5.524}, {"EaseElasticOut", 0, 911.612}, {"EaseElasticInOut", 0, -7.813},
        {"EaseIn", 2, 62.5},          {"EaseOut", 2, 500},            {"EaseInOut", 2, 125},
    };
    for (const Case& c : cases) {
        auto n = top("n", 0, 100);
        std::vector<kova::AnimArg> args{std::make_shared<kova::MoveBy>(1, 1000, 0)};
        // A rate of 0 tests false, so the named curves get the move alone as their argument.
        if (c.rate) args.push_back(c.rate);
        kova::MadeAnim made = kova::makeAnim(api(), c.name, args);
        ASSERT_TRUE(made.action) << c.name << ": " << made.error;
        made.action->run(*n);
        frames(16);
        EXPECT_NEAR(shown(*n).x, c.thousandths, 0.5) << c.name;
        // 16 + 45 = 61 frames, the starting one and a full second. Even the curves that overshoot
        // must land on 1000 and leave no action on the node.
        frames(45);
        EXPECT_NEAR(shown(*n).x, 1000, 1e-3) << c.name;
        EXPECT_EQ(n->ActiveActions(), 0) << c.name;
    }
}

TEST_F(TweenScreen, EndStatesOnScreenMatchTheStoredFields) {
    struct Case {
        const char* name;
        std::function<TweenPtr(kova::Api&)> make;
        // Positional values: x, y, scaleX, scaleY, rotation, opacity. The halves are worked out by
        // hand: scales going from 1 to 2 and 4 pass 1.5 and 2.5, and the jump's middle is (200,
        // 200) raised by its height of 50 to y 150, as y grows downwards here.
        Shown half, end;
    };
    const Case cases[] = {
        {"RotateTo two turns", [](kova::Api&) { return std::make_shared<kova::RotateTo>(1, 720); },
         {100, 100, 1, 1, 360, 255}, {100, 100, 1, 1, 720, 255}},
        {"ScaleBy", [](kova::Api&) { return std::make_shared<kova::ScaleBy>(1, 2, 4); },
         {100, 100, 1.5, 2.5, 0, 255}, {100, 100, 2, 4, 0, 255}},
        {"JumpTo", [](kova::Api& api) { return std::make_shared<kova::JumpTo>(api, 1, 300, 300, 50, 1); },
         {200, 150, 1, 1, 0, 255}, {300, 300, 1, 1, 0, 255}},
        {"Sequence of a delay and a fade", [](kova::Api&) {
             // The delay fills the first half second, so the halfway check still finds 255 and the
             // whole fade falls into the second half.
             return std::make_shared<kova::Sequence>(std::vector<TweenPtr>{std::make_shared<kova::DelayTime>(0.5),
                                                                           std::make_shared<kova::FadeTo>(0.5, 0)});
         },
         {100, 100, 1, 1, 0, 255}, {100, 100, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        auto n = top("n", 100, 100);
        c.make(api())->run(*n);
        frames(31);
        Shown s = shown(*n);
        EXPECT_NEAR(s.x, c.half.x, 1e-2) << c.name;
        EXPECT_NEAR(s.y, c.half.y, 1e-2) << c.name;
        EXPECT_NEAR(s.scaleX, c.half.scaleX, 1e-3) << c.name;
        EXPECT_NEAR(s.scaleY, c.half.scaleY, 1e-3) << c.name;
        EXPECT_NEAR(s.rotation, c.half.rotation, 1e-2) << c.name;
        EXPECT_NEAR(s.opacity, c.half.opacity, 1) << c.name;
        // Completes the 61 frames. From here the engine's values are compared with the node's own
        // fields, which catches a tween whose last step stops short of what it stored.
        frames(30);
        s = shown(*n);
        auto [x, y] = n->position();
        EXPECT_NEAR(s.x, x, 1e-3) << c.name;
        EXPECT_NEAR(s.y, y, 1e-3) << c.name;
        EXPECT_DOUBLE_EQ(s.scaleX, n->scaleX) << c.name;
        EXPECT_DOUBLE_EQ(s.scaleY, n->scaleY) << c.name;
        EXPECT_DOUBLE_EQ(s.rotation, n->rotate) << c.name;
        EXPECT_EQ(s.opacity, n->opacity) << c.name;
        EXPECT_EQ(s.x, c.end.x) << c.name;
        EXPECT_EQ(s.rotation, c.end.rotation) << c.name;
        EXPECT_EQ(s.opacity, c.end.opacity) << c.name;
    }
}

TEST_F(TweenScreen, TintToEndsOnTheStoredColour) {
    auto n = top("n");
    // The tween is a temporary, gone at the end of this statement, so what plays afterwards cannot
    // lean on it.
    kova::TintTo(1, 255, 0, 100).run(*n);
    frames(61);
    EXPECT_EQ(n->getColor(), n->color);
    EXPECT_EQ(n->color, (std::array<double, 3>{255, 0, 100}));
}

// With the parent given, the target is where setPosition would put the child; without it, the window
// point, whatever the child's real parent. JumpTo always aims at the window point.
TEST_F(TweenScreen, MoveToAimsRelativeToTheGivenParentOrTheWindow) {
    auto parent = top("parent", 640, 360);
    // The centre of this box is (100, 50) in the child's engine space, where y grows upwards, so
    // (50, 60) becomes (150, -10).
    parent->setContentSize(200, 100);
    parent->setAnchorPoint(0.5, 0.5);
    auto child = Node::create(api(), "child");
    auto placed = Node::create(api(), "placed");
    api().AttachDisplay(child, "parent");
    api().AttachDisplay(placed, "parent");
    placed->setPosition(50, 60);

    kova::MoveTo(api(), 1, 50, 60, parent.get()).run(*child);
    EXPECT_EQ(child->position(), (std::pair<double, double>{50, 60}));
    frames(61);
    EXPECT_NEAR(child->node->position().x, 150, 1e-3);  // 50 right of the parent's centre
    EXPECT_NEAR(child->node->position().y, -10, 1e-3);  // 60 below it, in the parent's 100-high box
    EXPECT_EQ(child->node->position(), placed->node->position());

    kova::MoveTo(api(), 1, 70, 80).run(*child);
    EXPECT_EQ(child->position(), (std::pair<double, double>{70, 80}));
    frames(61);
    EXPECT_NEAR(child->node->position().x, 70, 1e-3);
    EXPECT_NEAR(child->node->position().y, kH - 80, 1e-3);

    kova::JumpTo(api(), 1, 30, 40, 20, 2).run(*child);
    EXPECT_EQ(child->position(), (std::pair<double, double>{30, 40}));
    frames(61);
    EXPECT_NEAR(child->node->position().x, 30, 1e-3);
    EXPECT_NEAR(child->node->position().y, kH - 40, 1e-3);
}

TEST_F(TweenScreen, ForeverRepeatsAndBlinkEndsVisible) {
    auto n = top("n");
    n->setOpacity(100);
    kova::Forever(std::make_shared<kova::Sequence>(
                      std::vector<TweenPtr>{std::make_shared<kova::FadeTo>(0.5, 0), std::make_shared<kova::FadeTo>(0.5, 255)}))
        .run(*n);
    // A repeating tween has no end state to store, so the field keeps its old value, unlike after
    // a plain fade.
    EXPECT_EQ(n->opacity, 100);
    frames(1 + 30);
    EXPECT_NEAR(shown(*n).opacity, 0, 1);
    // One whole period of 0.5 + 0.5 s later the cycle is at the same point, which a sequence
    // played once would not be.
    frames(60);
    EXPECT_NEAR(shown(*n).opacity, 0, 1);
    EXPECT_EQ(n->ActiveActions(), 1);

    auto b = top("b");
    kova::Blink(1, 2).run(*b);
    // Two blinks in a second last 0.5 s each; 0.1 s in falls in the hidden part of the first.
    frames(1 + 6);
    EXPECT_FALSE(b->node->isVisible());
    frames(60);
    EXPECT_TRUE(b->node->isVisible());
    EXPECT_TRUE(b->visible);
}

}  // namespace
