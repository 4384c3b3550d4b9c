// Which registered node a press goes to: priorities, registration order, blockers, the strict box
// test through the node's transform, and the order kept as nodes come and go.
#include "TouchFixture.h"

#include "api/Scene.h"

namespace {

using apitest::TouchTest;
using kova::Node;

class TouchOrder : public TouchTest {
protected:
    // The id of the node that takes a press at (x, y), or "" for none.
    std::string pressedAt(float x, float y) {
        press(x, y);
        std::string id = touch().touchNode ? touch().touchNode->id : "";
        release(x, y);
        return id;
    }
    std::vector<std::string> order() {
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < touch().nodes.size(); ++i) ids.push_back(touch().nodes[i]->id);
        return ids;
    }
};

TEST_F(TouchOrder, PriorityThenNewerAmongEqualsAndBlockersSplitTheList) {
    struct Reg {
        const char* id;
        double priority;
        bool blocker;
    };
    struct Case {
        const char* name;
        std::vector<Reg> regs;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {"equal priorities: newer first", {{"a", 0, false}, {"b", 0, false}}, {"b", "a"}},
        {"60000 before 0 whatever the order", {{"gui", 60000, false}, {"low", 0, false}}, {"gui", "low"}},
        {"mixed priorities", {{"a", 5, false}, {"b", 10, false}, {"c", 5, false}, {"d", 1, false}}, {"b", "c", "a", "d"}},
        {"blocker after a 60000 button, before a 0 button",
         {{"gui", 60000, false}, {"modal", 0, true}, {"popup", 0, false}},
         {"popup", "modal", "gui"}},
        {"runs around two blockers sort on their own",
         {{"a", 9, false}, {"b", 1, false}, {"m1", 0, true}, {"c", 0, false}, {"d", 50, false}, {"m2", 99, true},
          {"e", 0, false}},
         {"e", "m2", "d", "c", "m1", "a", "b"}},
    };
    for (const Case& c : cases) {
        touch().clearNode();
        for (const Reg& r : c.regs) button(r.id, 0, 0, 10, 10, r.priority, r.blocker);
        EXPECT_EQ(order(), c.order) << c.name;
    }
}

TEST_F(TouchOrder, ThePressGoesToTheFirstNodeUnderTheFinger) {
    button("older", 100, 100, 200, 200);
    button("newer", 150, 150, 200, 200);
    EXPECT_EQ(pressedAt(225, 225), "newer");  // as near to both centres
    EXPECT_EQ(pressedAt(120, 120), "older");
    button("gui", 0, 0, 400, 400, 60000);
    button("late", 100, 100, 200, 200);
    EXPECT_EQ(pressedAt(200, 200), "gui");
}

TEST_F(TouchOrder, OfOverlappingNodesOfEqualPriorityTheNewerTakesThePressWhateverTheCentres) {
    // Two 58-point buttons whose centres are 29 points apart (1169 and 1198), overlapping by 29.
    struct Case {
        float x;
        const char* left_first;  // the left button registered first (the right one is newer)
        const char* right_first;
    };
    const Case cases[] = {
        {1150, "left", "left"},
        {1170, "right", "left"},     // nearer the left button's centre
        {1183.5f, "right", "left"},  // as near to both
        {1197, "right", "left"},     // nearer the right button's centre
        {1210, "right", "right"},
    };
    for (bool leftFirst : {true, false}) {
        touch().clearNode();
        if (leftFirst) {
            button("left", 1140, 46, 58, 58);
            button("right", 1169, 46, 58, 58);
        } else {
            button("right", 1169, 46, 58, 58);
            button("left", 1140, 46, 58, 58);
        }
        for (const Case& c : cases)
            EXPECT_EQ(pressedAt(c.x, 60), leftFirst ? c.left_first : c.right_first) << c.x << " " << leftFirst;
    }
    // A higher priority still comes first, however old.
    button("gui", 0, 0, 1280, 720, 60000);
    button("late", 1140, 46, 58, 58);
    EXPECT_EQ(pressedAt(1170, 75), "gui");
}

TEST_F(TouchOrder, ANewerNodeThatDoesNotHoldThePressLetsItThrough) {
    button("wide", 0, 0, 400, 100);
    button("small", 350, 0, 50, 100);
    button("far", 1000, 0, 100, 100);
    EXPECT_EQ(pressedAt(370, 50), "small");
    EXPECT_EQ(pressedAt(210, 50), "wide");  // "small" does not hold it, though it comes first
    EXPECT_EQ(pressedAt(1050, 50), "far");
}

TEST_F(TouchOrder, OfTwoBoxesOneHoldingTheOtherTheNewerTakesThePress) {
    struct Case {
        float x, y;
        const char* backdropLast;  // the full-screen backdrop registered after the button
        const char* buttonLast;
    };
    const Case cases[] = {
        {457, 103, "backdrop", "button"},  // the button's centre
        {380, 80, "backdrop", "button"},   // nearer the button's centre than the backdrop's
        {640, 360, "backdrop", "backdrop"},
    };
    for (bool backdropLast : {true, false}) {
        touch().clearNode();
        if (backdropLast) {
            button("button", 372, 71, 170, 64);
            button("backdrop", 0, 0, 1280, 720);
        } else {
            button("backdrop", 0, 0, 1280, 720);
            button("button", 372, 71, 170, 64);
        }
        for (const Case& c : cases)
            EXPECT_EQ(pressedAt(c.x, c.y), backdropLast ? c.backdropLast : c.buttonLast) << c.x << "," << c.y;
    }
}

TEST_F(TouchOrder, BlockersGoByRegistrationOrderWhateverTheCentres) {
    button("older", 0, 0, 100, 100);
    button("modal", 0, 0, 200, 200, 0, true);  // centre (100, 100)
    button("popup", 0, 0, 1000, 1000);        // centre (500, 500)
    EXPECT_EQ(pressedAt(100, 100), "popup");
    EXPECT_EQ(pressedAt(1100, 100), "");
    api().DetachDisplay(api().FindNode("popup"));
    EXPECT_EQ(pressedAt(50, 50), "modal");  // the older node's centre is nearer
}

TEST_F(TouchOrder, ABlockerTakesEveryPressExceptThoseOfNodesRegisteredAfterIt) {
    button("gui", 0, 0, 100, 100, 60000);
    button("modal", 0, 0, 99999, 99999, 0, true);
    button("popup", 500, 500, 100, 100);
    EXPECT_EQ(pressedAt(550, 550), "popup");
    EXPECT_EQ(pressedAt(50, 50), "modal");
    EXPECT_EQ(pressedAt(900, 100), "modal");
}

TEST_F(TouchOrder, RemovingABlockerLetsPrioritiesDecideAgain) {
    auto gui = button("gui", 0, 0, 100, 100, 60000);
    auto modal = button("modal", 0, 0, 99999, 99999, 0, true);
    button("later", 0, 0, 100, 100);
    button("low", 0, 0, 100, 100, -5);
    EXPECT_EQ(order(), (std::vector<std::string>{"later", "low", "modal", "gui"}));
    api().DetachDisplay(modal);  // its exit event takes it off the list
    EXPECT_EQ(order(), (std::vector<std::string>{"gui", "later", "low"}));
    EXPECT_FALSE(modal->touchRegisted.value_or(true));
    EXPECT_EQ(pressedAt(50, 50), "gui");
}

TEST_F(TouchOrder, OnlyStrictlyInsideTheBoxIsAHit) {
    button("b", 100, 200, 50, 40);
    struct Case {
        float x, y;
        bool hit;
    };
    const Case cases[] = {{101, 201, true}, {149, 239, true}, {100, 220, false}, {150, 220, false},
                          {120, 200, false}, {120, 240, false}, {99, 220, false}, {125, 260, false}};
    for (const Case& c : cases) EXPECT_EQ(pressedAt(c.x, c.y), c.hit ? "b" : "") << c.x << "," << c.y;
}

TEST_F(TouchOrder, TheBoxFollowsTheNodesWorldTransformAndIgnoresVisibility) {
    auto parent = target("parent", 400, 300, 10, 10);
    auto child = Node::create(api(), "child");
    child->setContentSize(50.0, 50.0);
    child->node->setAnchorPoint({0, 0});
    child->node->setPosition(100, 0);
    child->node->setScale(2);
    parent->node->addChild(child->node);
    child->setVisible(false);
    touch().registNode(child);
    // The child covers 500..600 x 300..400 of the screen.
    EXPECT_EQ(pressedAt(590, 390), "child");
    EXPECT_EQ(pressedAt(540, 290), "");
    parent->node->setRotation(180);  // now 200..300 x 200..300
    EXPECT_EQ(pressedAt(250, 250), "child");
    EXPECT_EQ(pressedAt(550, 350), "");
}

TEST_F(TouchOrder, ANodeLeavesTheListWhenItExitsAndANewSceneEmptiesIt) {
    auto a = button("a", 0, 0, 100, 100);
    auto b = button("b", 0, 0, 100, 100);
    EXPECT_EQ(pressedAt(50, 50), "b");
    api().DetachDisplay(b);
    EXPECT_EQ(order(), std::vector<std::string>{"a"});
    EXPECT_EQ(pressedAt(50, 50), "a");

    // A node that is on no screen catches touches as well, and it never exits.
    auto loose = Node::create(api(), "loose");
    loose->setContentSize(100.0, 100.0);
    loose->node->setAnchorPoint({0, 0});
    touch().registNode(loose);
    EXPECT_EQ(pressedAt(50, 50), "loose");
    scene_ = kova::Scene::create(api());
    EXPECT_TRUE(touch().nodes.empty());
    EXPECT_TRUE(loose->touchRegisted.value_or(false));  // the nodes' own fields are left alone
    EXPECT_EQ(pressedAt(50, 50), "");
    EXPECT_EQ(touch().count, 3);  // never reset
}

TEST_F(TouchOrder, RemovingThePressedNodeEndsThePress) {
    auto a = button("a", 0, 0, 100, 100);
    press(50, 50);
    ASSERT_EQ(touch().touchNode, a);
    touch().removeNode(*a);
    EXPECT_EQ(touch().touchNode, nullptr);
    EXPECT_FALSE(a->touchRegisted.value_or(true));
    release(50, 50);
    frames(1);
    EXPECT_EQ(events_, std::vector<std::string>{"down:a"});  // the press itself still reports
}

TEST_F(TouchOrder, TheTouchManagerTakesRegistrationsThroughTheApiHooks) {
    auto n = target("field", 0, 0, 100, 100);
    ASSERT_TRUE(api().hooks.touchRegistNode);
    api().hooks.touchRegistNode(*n);
    EXPECT_EQ(order(), std::vector<std::string>{"field"});
    EXPECT_EQ(n->touchIdx, 0.0);
    EXPECT_TRUE(n->touchRegisted.value_or(false));
}

}  // namespace
