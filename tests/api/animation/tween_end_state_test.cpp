// Every class of the Anim table writes its end state into the node's stored fields when it runs,
// before any frame; the arguments are taken in the table's order.
#include <array>
#include <functional>
#include <set>

#include "TweenFixture.h"
#include "api/animation/TweenCombined.h"
#include "api/animation/TweenSimple.h"
#include "api/animation/TweenTable.h"

namespace {

using apitest::shown;
using apitest::TweenTest;
using kova::AnimArg;
using apitest::Stored;
using apitest::stored;
using kova::Node;
using kova::TweenPtr;


// make() has to be public: the case lambdas call it through a TweenEndState reference, which
// protected access would not allow.
class TweenEndState : public TweenTest {
public:
    // Builds the action through the table, so the order and types of the arguments are checked as
    // well. A refusal is reported with its error and null is returned, which callers must test
    // before running it.
    TweenPtr make(const std::string& name, const std::vector<AnimArg>& args) {
        kova::MadeAnim made = kova::makeAnim(api(), name, args);
        EXPECT_TRUE(made.action) << name << ": " << made.error;
        return made.action;
    }
};

TEST_F(TweenEndState, EveryClassWritesItsEndStateAtOnce) {
    // setUp prepares the node, args builds the arguments, and change turns a snapshot of the
    // prepared node into the expected end state. Fields that change leaves alone must therefore
    // stay as they were.
    struct Case {
        const char* name;
        std::function<void(Node&)> setUp;
        std::function<std::vector<AnimArg>(TweenEndState&)> args;
        std::function<void(Stored&)> change;
    };
    auto none = [](Node&) {};
    auto same = [](Stored&) {};
    // The relative classes start from the stored values: "30" and " 40" are read as numbers and
    // moved by 5 and -5 to 35 and 35, and a scale of 0.5 by 4 times 3 and 0.25 gives 1.5 by 1.
    // DelayTime and Blink leave the fields untouched.
    const Case cases[] = {
        {"MoveBy", none, [](auto&) { return std::vector<AnimArg>{1.0, 0.0, 10.0}; }, [](Stored& s) { s.y = 110; }},
        {"MoveBy", [](Node& n) { n.setPosition("30", " 40"); },
         [](auto&) { return std::vector<AnimArg>{1.0, 5.0, -5.0}; }, [](Stored& s) { s.x = 35, s.y = 35; }},
        {"MoveTo", none, [](auto&) { return std::vector<AnimArg>{1.0, 50.0, 60.0}; }, [](Stored& s) { s.x = 50, s.y = 60; }},
        {"RotateTo", none, [](auto&) { return std::vector<AnimArg>{1.0, 720.0}; }, [](Stored& s) { s.rotate = 720; }},
        {"FadeTo", none, [](auto&) { return std::vector<AnimArg>{1.0, 40.0}; }, [](Stored& s) { s.opacity = 40; }},
        {"ScaleTo", none, [](auto&) { return std::vector<AnimArg>{1.0, 2.0, 3.0}; },
         [](Stored& s) { s.scaleX = 2, s.scaleY = 3; }},
        {"ScaleBy", [](Node& n) { n.setScale(0.5, 0.5); }, [](auto&) { return std::vector<AnimArg>{1.0, 2.0, 2.0}; },
         [](Stored& s) { s.scaleX = 1, s.scaleY = 1; }},
        {"ScaleBy", [](Node& n) { n.setScale(0.5, 4); }, [](auto&) { return std::vector<AnimArg>{1.0, 3.0, 0.25}; },
         [](Stored& s) { s.scaleX = 1.5, s.scaleY = 1; }},
        {"TintTo", none, [](auto&) { return std::vector<AnimArg>{1.0, 10.0, 20.0, 30.0}; },
         [](Stored& s) { s.color = {10, 20, 30}; }},
        {"DelayTime", none, [](auto&) { return std::vector<AnimArg>{1.0}; }, same},
        {"JumpTo", none, [](auto&) { return std::vector<AnimArg>{1.0, 300.0, 400.0, 50.0, 2.0}; },
         [](Stored& s) { s.x = 300, s.y = 400; }},
        {"Blink", none, [](auto&) { return std::vector<AnimArg>{1.0, 3.0}; }, same},
        {"Forever", [](Node& n) { n.setOpacity(100); },
         [](TweenEndState& t) {
             // The inner sequence would end at opacity 255, but a repeat without end has no end
             // state, so the stored 100 must remain.
             return std::vector<AnimArg>{t.make("Sequence", {t.make("FadeTo", {0.5, 0.0}), t.make("FadeTo", {0.5, 255.0})})};
         },
         same},
        {"Spawn", none,
         [](TweenEndState& t) {
             // Both actions write the scale. The second, which is the longer and also the last
             // listed, decides the result, 3 by 3.
             return std::vector<AnimArg>{t.make("ScaleTo", {1.0, 2.0, 2.0}), t.make("ScaleTo", {2.0, 3.0, 3.0})};
         },
         [](Stored& s) { s.scaleX = 3, s.scaleY = 3; }},
        {"Spawn", none, [](auto&) { return std::vector<AnimArg>{}; }, same},
        {"Sequence", none,
         [](TweenEndState& t) { return std::vector<AnimArg>{t.make("MoveBy", {1.0, 0.0, 5.0}), t.make("MoveBy", {1.0, 0.0, -5.0})}; },
         same},
        {"Sequence", none,
         [](TweenEndState& t) {
             // Each step starts from the end state of the one before: the move to 10, 10 and then
             // by 5, 0 gives 15, 10, and of the two rotations the last one's 20 stands.
             return std::vector<AnimArg>{t.make("MoveTo", {1.0, 10.0, 10.0}), t.make("MoveBy", {1.0, 5.0, 0.0}),
                                         t.make("RotateTo", {1.0, 30.0}), t.make("RotateTo", {1.0, 20.0})};
         },
         [](Stored& s) { s.x = 15, s.y = 10, s.rotate = 20; }},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) {
        auto n = top("n", 100, 100);
        c.setUp(*n);
        // The snapshot is taken after setUp and before the run. Taken later, it would already hold
        // the end state and prove nothing.
        Stored want = stored(*n);
        c.change(want);
        TweenPtr action = make(c.name, c.args(*this));
        ASSERT_TRUE(action) << c.name;
        action->run(*n);
        EXPECT_EQ(stored(*n), want) << c.name;
        // The flag is set even by actions that change no field, such as a delay or an empty Spawn.
        EXPECT_TRUE(n->onAnim) << c.name;
        covered.insert(c.name);
    }

    // Each easing writes its inner action's end state.
    for (std::string_view name : kova::animClassNames()) {
        // The easings are taken from the table itself, so a newly added one is run here without a
        // row of its own.
        if (!name.starts_with("Ease")) continue;
        auto n = top("n", 100, 100);
        std::vector<AnimArg> args{make("Spawn", {make("MoveBy", {1.0, 3.0, 4.0}), make("TintTo", {1.0, 1.0, 2.0, 3.0})})};
        // These three need a rate as their second argument. The other easings take just the action
        // and would refuse one more.
        if (name == "EaseIn" || name == "EaseOut" || name == "EaseInOut") args.push_back(2.0);
        TweenPtr action = make(std::string(name), args);
        ASSERT_TRUE(action) << name;
        action->run(*n);
        // The move adds 3 and 4 to 100, 100 and the tint sets the colour. Scale, rotation and
        // opacity keep their starting values.
        EXPECT_EQ(stored(*n), (Stored{103, 104, 1, 1, 0, 255, {1, 2, 3}})) << name;
        covered.insert(std::string(name));
    }
    // The set counts a name once however many rows it has: 13 classes from the rows and 15
    // easings. The table has 28 names as well, so none is left out, and adding a class means
    // updating both numbers and, unless it is an easing, adding a row.
    EXPECT_EQ(covered.size(), 28u);
    EXPECT_EQ(kova::animClassNames().size(), 28u);
}

// The node's stored fields hold the end state while the screen is on its way there.
TEST_F(TweenEndState, MoveByReportsTheTargetAtOnceAndGetsThereOnScreen) {
    auto n = top("n", 100, 100);
    kova::MoveBy(1, 0, 10).run(*n);
    EXPECT_EQ(n->position(), (std::pair<double, double>{100, 110}));
    // The first frame only starts the tween at time zero, so the screen has not moved yet. Half a
    // second is reached after 31 frames and the end after 61.
    frames(1);
    EXPECT_NEAR(shown(*n).y, 100, 1e-3);
    frames(30);
    EXPECT_NEAR(shown(*n).y, 105, 1e-3);
    frames(30);
    EXPECT_NEAR(shown(*n).y, 110, 1e-3);
    EXPECT_NEAR(shown(*n).x, 100, 1e-3);
    EXPECT_EQ(n->ActiveActions(), 0);
}

TEST_F(TweenEndState, StoppedTweenLeavesTheScreenHalfwayAndTheFieldsAtTheEnd) {
    auto n = top("n", 100, 100);
    kova::FadeTo(1, 55).run(*n);
    frames(31);
    n->StopAction();
    frames(10);
    // From 255 to 55 the halfway value is 155, reached after 31 frames. The ten frames after the
    // stop must not change it, while the stored field keeps the target of 55.
    EXPECT_NEAR(shown(*n).opacity, 155, 1);
    EXPECT_EQ(n->opacity, 55);
    EXPECT_FALSE(n->onAnim);
}

TEST_F(TweenEndState, OneActionRunsOnTwoNodesAndTwiceSideBySide) {
    auto a = top("a", 100, 100), b = top("b", 300, 300);
    auto move = std::make_shared<kova::MoveBy>(1, 0, 10);
    move->run(*a);
    move->run(*b);
    // The second run starts from the stored 310 left by the first, so the target becomes 320. On
    // screen the two moves run at once and their shifts of 10 add up.
    move->run(*b);
    EXPECT_EQ(a->ActiveActions(), 1);
    EXPECT_EQ(b->ActiveActions(), 2);
    EXPECT_EQ(a->position().second, 110);
    EXPECT_EQ(b->position().second, 320);
    frames(61);
    EXPECT_NEAR(shown(*a).y, 110, 1e-3);
    EXPECT_NEAR(shown(*b).y, 320, 1e-3);
    // A run must keep its starting point and progress outside the shared action. Otherwise this
    // run could not begin from 110 and end at 120.
    move->run(*a);  // the action is unchanged by its runs
    frames(61);
    EXPECT_NEAR(shown(*a).y, 120, 1e-3);
    EXPECT_EQ(a->position().second, 120);
}

TEST_F(TweenEndState, TableRefusesUnknownNamesAndWrongArguments) {
    struct Case {
        const char* name;
        std::vector<AnimArg> args;
        // Only the beginning of the message is compared. Arguments are counted from 1.
        const char* error;
    };
    const TweenPtr fade = std::make_shared<kova::FadeTo>(1, 0);
    // Typed as a node pointer, so that the argument counts as a node, though a null one. A bare
    // null would not say which kind of argument is meant.
    const Node* nobody = nullptr;
    // Names are case-sensitive, so "moveby" is unknown. The rows cover missing, surplus and
    // wrongly typed arguments, and an action argument that is present but empty.
    const Case cases[] = {
        {"MoveLeft", {1.0}, "no tween action class MoveLeft"},
        {"moveby", {1.0, 2.0, 3.0}, "no tween action class moveby"},
        {"MoveBy", {1.0, 2.0}, "MoveBy: argument 3 is missing"},
        {"MoveBy", {1.0, fade, 3.0}, "MoveBy: argument 2 is not a number"},
        {"MoveBy", {1.0, 2.0, 3.0, 4.0}, "MoveBy: argument 4 is one too many"},
        {"MoveTo", {1.0, 2.0, 3.0, 4.0}, "MoveTo: argument 4 is not a node"},
        {"Spawn", {fade, 1.0}, "Spawn: argument 2 is not an action"},
        {"Forever", {}, "Forever: argument 1 is missing"},
        {"Forever", {TweenPtr()}, "Forever: argument 1 is an empty action"},
        {"EaseIn", {fade}, "EaseIn: argument 2 is missing"},
        {"EaseSineIn", {fade, 2.0}, "EaseSineIn: argument 2 is one too many"},
        {"Blink", {1.0, nobody}, "Blink: argument 2 is not a number"},
    };
    for (const Case& c : cases) {
        kova::MadeAnim made = kova::makeAnim(api(), c.name, c.args);
        EXPECT_EQ(made.action, nullptr) << c.name;
        EXPECT_TRUE(made.error.starts_with(c.error)) << c.name << ": " << made.error;
    }
    auto parent = top("p");
    // MoveTo takes an optional fourth argument, a node. A null node is accepted there, although a
    // number in its place is refused above.
    EXPECT_TRUE(kova::makeAnim(api(), "MoveTo", {1.0, 2.0, 3.0, parent.get()}).action);
    EXPECT_TRUE(kova::makeAnim(api(), "MoveTo", {1.0, 2.0, 3.0, nobody}).action);
}

}  // namespace
