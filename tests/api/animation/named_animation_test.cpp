// The ten tween animations of "애니메이션": their arguments read from the call (project defaults,
// then the animation's own defaults), the end state in the node at once, the tween on screen frame by
// frame, and the calls that fail before anything moves.
#include <array>
#include <cmath>
#include <functional>
#include <string>

#include "NamedAnimationFixture.h"
#include "TweenFixture.h"
#include "api/Api.h"

namespace {

using apitest::AnimArgs;
using apitest::kH;
using apitest::shown;
using apitest::Stored;
using apitest::stored;
using kova::Node;


// Adds one prepared node to the shared fixture. Its values differ from the end states that the
// animations write, so a field left unwritten or changed by mistake shows up in a comparison.
class NamedAnimation : public apitest::NamedAnimationFixture<apitest::TweenTest> {
protected:
    // A top-level node at (100, 100), scale 2, rotation 45, opacity 200, colour (10, 20, 30).
    std::shared_ptr<Node> subject() {
        auto n = top("n", 100, 100);
        n->setScale(2, 2);
        n->setRotate(45);
        n->setOpacity(200);
        n->setColor(10, 20, 30);
        return n;
    }
};

TEST_F(NamedAnimation, EachWritesItsEndStateAtOnceWithDefaultsAndGivenArguments) {
    struct Case {
        const char* name;
        AnimArgs args;
        std::function<void(Stored&)> change;
    };
    // For animations that end where they began: the stored fields must stay equal although a tween
    // is running.
    auto same = [](Stored&) {};
    // Pairs are read part by part: " 5 , 0x10" is trimmed and takes hexadecimal, a missing second
    // part falls back to its default, and a third is ignored. 투명 is tried before 투명도, and an
    // unreadable one gives way to the next, then to the default of 1. 확대 multiplies the current
    // scale: 2 * 1.3 gives 2.6, and in "크게,0.5" the unreadable x leaves the scale at 2 while y
    // becomes 1.
    const Case cases[] = {
        {"이동", {}, [](Stored& s) { s.x = 0, s.y = 0; }},
        {"이동", {{"위치", "640,360"}}, [](Stored& s) { s.x = 640, s.y = 360; }},
        {"이동", {{"위치", " 5 , 0x10"}}, [](Stored& s) { s.x = 5, s.y = 16; }},
        {"이동", {{"위치", "30"}}, [](Stored& s) { s.x = 30, s.y = 0; }},
        {"이동", {{"위치", 30.0}}, [](Stored& s) { s.x = 30, s.y = 0; }},
        {"이동", {{"위치", "-20,-40,99"}}, [](Stored& s) { s.x = -20, s.y = -40; }},
        {"회전", {}, [](Stored& s) { s.rotate = 0; }},
        {"회전", {{"각도", "90"}}, [](Stored& s) { s.rotate = 90; }},
        {"회전", {{"각도", -30.0}}, [](Stored& s) { s.rotate = -30; }},
        {"크기", {}, [](Stored& s) { s.scaleX = 100, s.scaleY = 100; }},
        {"크기", {{"크기", "1.0,1.0"}}, [](Stored& s) { s.scaleX = 1, s.scaleY = 1; }},
        {"크기", {{"크기", "0.5, 3"}}, [](Stored& s) { s.scaleX = 0.5, s.scaleY = 3; }},
        {"점프", {}, [](Stored& s) { s.x = 0, s.y = 0; }},
        {"점프", {{"위치", "300,400"}, {"횟수", 2.0}, {"높이", "50"}}, [](Stored& s) { s.x = 300, s.y = 400; }},
        {"투명", {}, [](Stored& s) { s.opacity = 1; }},
        {"투명", {{"투명", "128"}}, [](Stored& s) { s.opacity = 128; }},
        {"투명", {{"투명도", 64.0}}, [](Stored& s) { s.opacity = 64; }},
        {"투명", {{"투명", 128.0}, {"투명도", 64.0}}, [](Stored& s) { s.opacity = 128; }},
        {"투명", {{"투명", "반"}, {"투명도", "64"}}, [](Stored& s) { s.opacity = 64; }},
        {"투명", {{"투명", "반"}, {"투명도", "반"}}, [](Stored& s) { s.opacity = 1; }},
        {"블링크", {}, same},
        {"블링크", {{"횟수", 5.0}}, same},
        {"색상",
         {},
         [](Stored& s) {
             s.color = {255, 255, 255};
         }},
        {"색상",
         {{"색상", "1,2,3"}},
         [](Stored& s) {
             s.color = {1, 2, 3};
         }},
        {"색상",
         {{"색상", "40,50"}},
         [](Stored& s) {
             // Two parts given, so the third takes its default of 255.
             s.color = {40, 50, 255};
         }},
        {"상하흔들기", {}, same},
        {"상하흔들기", {{"폭", 20.0}, {"횟수", 2.0}}, same},
        {"좌우흔들기", {{"폭", "20"}, {"횟수", "3.7"}}, same},
        {"걷기", {}, same},
        {"걷기", {{"확대", "1.3,1.3"}}, [](Stored& s) { s.scaleX = 2.6, s.scaleY = 2.6; }},
        {"걷기", {{"확대", "1.5"}}, [](Stored& s) { s.scaleX = 3; }},
        {"걷기", {{"확대", "크게,0.5"}}, [](Stored& s) { s.scaleY = 1; }},
        {"걷기", {{"횟수", 0.0}, {"확대", "2,2"}}, [](Stored& s) { s.scaleX = 4, s.scaleY = 4; }},
    };
    for (const Case& c : cases) {
        auto n = subject();
        // The expectation starts from the node's own state and changes only what the case names,
        // so the comparison also catches fields that should have stayed as they were.
        Stored want = stored(*n);
        c.change(want);
        start(c.name, *n, c.args);
        EXPECT_EQ(stored(*n), want) << c.name << " case " << (&c - cases);
        EXPECT_GT(n->ActiveActions(), 0) << c.name;
        // The tween is held as an action of the node, so no entry may appear among the timers.
        EXPECT_EQ(api()._regist_.Timers.size(), 0u) << c.name;
    }
}

TEST_F(NamedAnimation, ProjectDefaultsStandBetweenTheCallAndTheAnimationsDefaults) {
    vm_.vars().set("___애니메이션.시간", 0.5);
    vm_.vars().set("___애니메이션.위치", "600,0");
    auto n = top("n");
    start("이동", *n);
    EXPECT_EQ(n->position(), (std::pair<double, double>{600, 0}));
    // The first frame shows time 0, so 16 frames stand for 15/60 = 0.25 s. After 32 frames the
    // time is 31/60 s, past the 0.5 s, and the action is gone.
    frames(16);
    EXPECT_NEAR(shown(*n).x, 300, 0.01);  // half of 0.5 seconds
    frames(16);
    EXPECT_EQ(n->ActiveActions(), 0);

    auto m = top("m");
    // Both project defaults are still set here, and both lose to the arguments of the call: the
    // target is 100 and after 0.5 of 1 second x is 50.
    start("이동", *m, {{"위치", "100,0"}, {"시간", 1.0}});
    EXPECT_EQ(m->position(), (std::pair<double, double>{100, 0}));
    frames(31);
    EXPECT_NEAR(shown(*m).x, 50, 0.01);
}

// 가속 wraps the whole action: the easing's curve on screen, linear for the empty text and for names
// the table does not know. The tremble ignores it (TrembleTest).
TEST_F(NamedAnimation, TheEasingNamedBy가속ShapesTheTween) {
    struct Case {
        const char* name;
        AnimArgs args;
        std::function<double(const Node&)> read;
        double quarter;
    };
    auto x = [](const Node& n) { return shown(n).x; };
    auto rotation = [](const Node& n) { return shown(n).rotation; };
    // Each case travels 1000 units in one second, so the value after a quarter is the curve at
    // 0.25 times 1000. The sine curve that slows down gives 1000 * sin(22.5°) = 382.683, the one
    // that speeds up 1000 * (1 - cos(22.5°)) = 76.120. Without a known easing it is 250.
    const Case cases[] = {
        {"이동", {{"위치", "1000,0"}, {"가속", "사인아웃"}}, x, 382.683},
        {"이동", {{"위치", "1000,0"}, {"가속", "바운스인"}}, x, 27.344},
        {"이동", {{"위치", "1000,0"}}, x, 250},
        {"이동", {{"위치", "1000,0"}, {"가속", "없는곡선"}}, x, 250},
        {"회전", {{"각도", 1000.0}, {"가속", "백아웃"}}, rotation, 817.410},
        {"점프", {{"위치", "1000,0"}, {"가속", "사인인"}}, x, 76.120},
    };
    for (const Case& c : cases) {
        auto n = top("n");
        start(c.name, *n, c.args);
        frames(16);
        EXPECT_NEAR(c.read(*n), c.quarter, 0.5) << c.name << " " << (&c - cases);
        frames(45);
        EXPECT_EQ(n->ActiveActions(), 0) << c.name;
    }
}

TEST_F(NamedAnimation, MovesAimRelativeToTheParentUnlessLegacy) {
    auto parent = top("parent", 640, 360);
    parent->setContentSize(200, 100);
    parent->setAnchorPoint(0.5, 0.5);
    auto child = Node::create(api(), "child");
    api().AttachDisplay(child, "parent");

    // The stored position keeps the given numbers, while the engine position is measured from the
    // parent's lower left corner with y upwards: x is 100 + 50 and y is 50 - 60.
    start("이동", *child, {{"위치", "50,60"}});
    EXPECT_EQ(child->position(), (std::pair<double, double>{50, 60}));
    frames(61);
    EXPECT_NEAR(child->node->position().x, 150, 1e-3);  // 50 right of the parent's centre
    EXPECT_NEAR(child->node->position().y, -10, 1e-3);  // 60 below it, in the parent's 100-high box

    // The value has to match "예" exactly: even a trailing space keeps the move relative to the
    // parent. With a time of 0, two frames are enough to arrive.
    for (const char* notYes : {"아니오", "yes", "예 "}) {
        start("이동", *child, {{"위치", "50,70"}, {"레거시", notYes}, {"시간", 0.0}});
        frames(2);
        EXPECT_NEAR(child->node->position().y, -20, 1e-3) << notYes;
    }

    // In the legacy form the parent's size plays no part: x is taken as given and y is flipped
    // against the screen height kH instead of the parent's box.
    start("이동", *child, {{"위치", "70,80"}, {"레거시", "예"}});
    EXPECT_EQ(child->position(), (std::pair<double, double>{70, 80}));
    frames(61);
    EXPECT_NEAR(child->node->position().x, 70, 1e-3);
    EXPECT_NEAR(child->node->position().y, kH - 80, 1e-3);

    // The jump is given no 레거시 argument, yet it lands in the same way as the legacy move,
    // unshifted by the parent's centre.
    start("점프", *child, {{"위치", "30,40"}, {"횟수", 2.0}, {"높이", 20.0}});
    frames(61);
    EXPECT_NEAR(child->node->position().x, 30, 1e-3);
    EXPECT_NEAR(child->node->position().y, kH - 40, 1e-3);
}

// Displacement of a shake or walk at time t of the tween: `pattern` gives the cycle's moves as
// fractions of the width; each move lasts `step` seconds.
double along(double t, double step, const std::vector<double>& pattern, double width, int moves) {
    double at = 0;
    for (int k = 0; k < moves; ++k) {
        // The clamp gives 1 for a finished move, 0 for one not begun and the fraction for the
        // current one. With steps of 0.125 and a width of 20, t = 0.1875 adds 10 for the first
        // move and half of -10 for the second, so the result is 5.
        const double f = std::clamp(t / step - k, 0.0, 1.0);
        at += pattern[k % pattern.size()] * width * f;
    }
    return at;
}

TEST_F(NamedAnimation, ShakesAndWalksFollowTheirCyclesFrameByFrame) {
    struct Case {
        const char* name;
        AnimArgs args;
        bool vertical;
        double step;                  // seconds a move
        int moves;                    // in all cycles
        std::vector<double> pattern;  // each move as a fraction of the width, down or right positive
        double width;
    };
    // A shake has four moves to a cycle and a walk two, so the step is the time divided by count
    // times that number. Two shakes in 1 second give 1 / 8 = 0.125 and two walks 1 / 4 = 0.25. A
    // count of 2.5 gives 1 / 10 = 0.1, but with two whole cycles the eight moves are over after
    // 0.8 s.
    const Case cases[] = {
        // Eight moves of 0.125 seconds, 10 pixels each, down first.
        {"상하흔들기", {{"폭", 20.0}, {"횟수", 2.0}, {"시간", 1.0}}, true, 0.125, 8, {0.5, -0.5, -0.5, 0.5}, 20},
        {"좌우흔들기", {{"폭", "20"}, {"횟수", "2"}}, false, 0.125, 8, {0.5, -0.5, -0.5, 0.5}, 20},
        // A fractional count makes its whole part of cycles, each timed by the count as given.
        {"상하흔들기", {{"폭", 40.0}, {"횟수", 2.5}, {"시간", 1.0}}, true, 0.1, 8, {0.5, -0.5, -0.5, 0.5}, 40},
        {"상하흔들기", {}, true, 0.25, 4, {0.5, -0.5, -0.5, 0.5}, 1},
        {"걷기", {{"폭", 40.0}, {"횟수", 2.0}}, true, 0.25, 4, {0.5, -0.5}, 40},
    };
    for (const Case& c : cases) {
        auto n = top("n", 200, 300);
        start(c.name, *n, c.args);
        EXPECT_EQ(n->position(), (std::pair<double, double>{200, 300})) << c.name;
        // Frame 1 shows time 0 and frame 61 the full second. One more frame checks that the node
        // rests where it started once the action has ended.
        for (int frame = 1; frame <= 62; ++frame) {
            frames(1);
            const double t = (frame - 1) / 60.0;
            const double want = along(t, c.step, c.pattern, c.width, c.moves);
            const double got = c.vertical ? shown(*n).y - 300 : shown(*n).x - 200;
            ASSERT_NEAR(got, want, 0.02) << c.name << " " << (&c - cases) << " frame " << frame;
            // The axis that is not shaken must hold still during the whole tween.
            EXPECT_NEAR(c.vertical ? shown(*n).x : shown(*n).y, c.vertical ? 200 : 300, 1e-3) << c.name;
        }
        EXPECT_EQ(n->ActiveActions(), 0) << c.name;
        api().DetachDisplay(n);
    }
}

TEST_F(NamedAnimation, TheWalkScalesWhileItBobsAndOnlyScalesWithoutCycles) {
    auto n = top("n", 200, 300);
    start("걷기", *n, {{"폭", 40.0}, {"횟수", 1.0}, {"확대", "3,2"}});
    EXPECT_EQ((std::pair{n->scaleX, n->scaleY}), (std::pair<double, double>{3, 2}));
    // Half a second in, one cycle is at the end of its first move: 300 + 0.5 * 40 = 320. The scale
    // runs over the whole second, so it is halfway from 1 to 3 and from 1 to 2.
    frames(31);
    EXPECT_NEAR(shown(*n).scaleX, 2, 1e-3);
    EXPECT_NEAR(shown(*n).scaleY, 1.5, 1e-3);
    EXPECT_NEAR(shown(*n).y, 320, 1e-3);  // half the width down at half time
    frames(30);
    EXPECT_NEAR(shown(*n).scaleX, 3, 1e-3);
    EXPECT_NEAR(shown(*n).y, 300, 1e-3);

    auto still = top("still", 200, 300);
    // A count of 0.5 has no whole cycle, so there is no bobbing despite the width, and the scale
    // still reaches 2.
    start("걷기", *still, {{"횟수", 0.5}, {"폭", 40.0}, {"확대", "2,2"}});
    for (int i = 0; i < 61; ++i) {
        frames(1);
        ASSERT_NEAR(shown(*still).y, 300, 1e-3) << "frame " << i;
    }
    EXPECT_NEAR(shown(*still).scaleX, 2, 1e-3);
}

TEST_F(NamedAnimation, FadesTintsRotationsAndBlinksEndOnScreen) {
    auto n = subject();
    // Three actions run side by side on one node. The rotation is done after 31 frames, at 0.5 s,
    // while the fade and the tint need the full second.
    start("투명", *n);
    start("회전", *n, {{"각도", 90.0}, {"시간", 0.5}});
    start("색상", *n, {{"색상", "100,150"}});
    frames(31);
    EXPECT_NEAR(shown(*n).rotation, 90, 1e-3);
    frames(30);
    EXPECT_NEAR(shown(*n).opacity, 1, 0.5);
    const engine::Color3B colour = n->node->color();
    EXPECT_EQ((std::array<int, 3>{colour.r, colour.g, colour.b}), (std::array<int, 3>{100, 150, 255}));

    auto b = top("b");
    start("블링크", *b, {{"횟수", 2.0}});
    int hidden = 0;
    for (int i = 0; i < 61; ++i) {
        frames(1);
        hidden += !b->node->isVisible();
    }
    // Both bounds matter: the node has to vanish at times but not all the time, and it must be
    // visible again at the end.
    EXPECT_GT(hidden, 0);
    EXPECT_LT(hidden, 61);
    EXPECT_TRUE(b->node->isVisible());
}

// A call that cannot make its animation fails to the caller before anything changes: no tween, no
// timer, the stored fields as they were.
TEST_F(NamedAnimation, CallsThatCannotBeMadeFailAndNothingMoves) {
    struct Case {
        const char* name;
        AnimArgs args;
    };
    // A part that is present but empty, as in "10,", fails, whereas a missing one takes its
    // default in 이동. 크기 is stricter and needs both numbers. Shakes fail on a count without a whole
    // cycle, such as 0.5 or -3, although the walk accepts those below one.
    const Case cases[] = {
        {"이동", {{"위치", ""}}},
        {"이동", {{"위치", "a,0"}}},
        {"이동", {{"위치", "10,"}}},
        {"이동", {{"위치", "중앙"}}},
        {"이동", {{"위치", "1,2"}, {"시간", "길게"}}},
        {"점프", {{"위치", "x,y"}}},
        {"점프", {{"높이", "높게"}}},
        {"상하흔들기", {{"횟수", 0.0}}},
        {"좌우흔들기", {{"횟수", "0.5"}}},
        {"좌우흔들기", {{"횟수", -3.0}}},
        {"상하흔들기", {{"횟수", 1e12}}},  // would build actions without end
        {"걷기", {{"횟수", 1e7}}},
        {"상하흔들기", {{"폭", "넓게"}}},
        {"회전", {{"각도", "직각"}}},
        {"크기", {{"크기", "2"}}},
        {"크기", {{"크기", "a,b"}}},
        {"색상", {{"색상", "빨강,0,0"}}},
        {"블링크", {{"횟수", "많이"}}},
        {"걷기", {{"횟수", "x"}}},
        {"떨림", {{"폭", "넓게"}}},
        {"스프라이트", {{"스프라이트", "walk"}}},  // not an image node
    };
    for (const Case& c : cases) {
        auto n = subject();
        const Stored before = stored(*n);
        // The arguments have to be read and checked before the node is touched; otherwise a case
        // such as a good 위치 with a bad 시간 would leave the stored position already moved.
        EXPECT_THROW(start(c.name, *n, c.args), vm::ScriptError) << c.name << " " << (&c - cases);
        EXPECT_EQ(stored(*n), before) << c.name;
        EXPECT_EQ(n->ActiveActions(), 0) << c.name;
        // Not every animation shows up as an action, so the flag and the timer list are checked as
        // well.
        EXPECT_FALSE(n->isRunnVibe) << c.name;
        EXPECT_EQ(api()._regist_.Timers.size(), 0u) << c.name;
        api().DetachDisplay(n);
    }
}

TEST_F(NamedAnimation, TheFailureNamesTheAnimationAndTheArgument) {
    auto n = subject();
    try {
        start("이동", *n, {{"위치", "a,0"}});
        // Reached when start() does not throw, so that a missing failure cannot pass unnoticed.
        // The message gives the animation, the argument, the text as passed and what was expected
        // of it.
        ADD_FAILURE() << "no failure";
    } catch (const vm::ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "이동: 위치 \"a,0\" is not 2 numbers");
    }
    try {
        start("상하흔들기", *n, {{"시간", "길게"}});
        ADD_FAILURE() << "no failure";
    } catch (const vm::ScriptError& e) {
        EXPECT_EQ(std::string(e.what()), "상하흔들기: 시간 \"길게\" is not a number");
    }
}

TEST_F(NamedAnimation, OnlyTheTwelveNamesAreAnimations) {
    const char* names[] = {"이동", "회전",       "크기",       "점프", "투명", "블링크",
                           "색상", "상하흔들기", "좌우흔들기", "떨림", "걷기", "스프라이트"};
    ASSERT_EQ(kova::fs_animation().size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) {
        EXPECT_EQ(kova::fs_animation()[i].name, names[i]);
        // Comparing addresses shows that the lookup returns the table's own entry and not a copy,
        // and that the table stays in place between calls.
        EXPECT_EQ(kova::findAnimation(names[i]), &kova::fs_animation()[i]);
        EXPECT_FALSE(kova::fs_animation()[i].argumentTemplate.empty()) << names[i];
    }
    // Names match exactly, so a trailing space or a part of a name such as "흔들기" finds nothing.
    for (const char* other : {"", "이동 ", "move", "흔들기", "사용자애니메이션"})
        EXPECT_EQ(kova::findAnimation(other), nullptr);
}

}  // namespace
