// Scene-graph structure: draw order, events on leaving, transforms and hit tests.
#include <gtest/gtest.h>

#include "engine/scene/Action.h"
#include "engine/scene/Node.h"

using namespace engine;

// children() is the draw order: lower z first, and for equal z the order of adding. So d at -1, b
// at 0, then a before c at 1.
TEST(Node, ChildrenInZOrderThenInsertionOrder) {
    auto p = Node::create();
    auto a = Node::create(), b = Node::create(), c = Node::create(), d = Node::create();
    p->addChild(a, 1);
    p->addChild(b, 0);
    p->addChild(c, 1);
    p->addChild(d, -1);
    std::vector<Node*> order;
    for (auto& ch : p->children()) order.push_back(ch.get());
    EXPECT_EQ(order, (std::vector<Node*>{d.get(), b.get(), a.get(), c.get()}));
    // The z must really change for the node to be placed anew, hence the step through 0. Coming
    // back to 1 puts a behind c.
    a->setLocalZOrder(0);
    a->setLocalZOrder(1);  // a new z puts it after the others of that z
    order.clear();
    for (auto& ch : p->children()) order.push_back(ch.get());
    EXPECT_EQ(order, (std::vector<Node*>{d.get(), b.get(), c.get(), a.get()}));
}

TEST(Node, LeavingTheRunningSceneRunsHandlersOnceInOrder) {
    RedrawFlag flag;
    auto scene = Node::create();
    // The scene is running before anything is added, so parent and child start running as they are
    // added.
    scene->enterScene(&flag);
    auto parent = Node::create(), child = Node::create();
    parent->addChild(child);
    scene->addChild(parent);
    EXPECT_TRUE(child->isRunning());
    std::vector<std::string> log;
    // Makes a handler that logs under the given name. The name is copied as a pointer, which is
    // fine for the string literals passed here.
    auto note = [&](const char* who) {
        return [&log, who](Node&, NodeEvent e) { log.push_back(std::string(who) + (e == NodeEvent::Exit ? " exit" : " cleanup")); };
    };
    parent->addEventHandler("A", note("p1"));
    parent->addEventHandler("B", note("p2"));
    parent->addEventHandler("A", note("p3"));
    child->addEventHandler("C", note("c"));
    // Key A has two handlers, p1 and p3. With true one of them goes, the first added, and p3
    // stays.
    parent->removeEventHandlers("A", true);
    child->runAction(std::make_unique<MoveBy>(1, Vec2{1, 1}));
    parent->removeFromParent();
    // The exit goes through the child before its parent, the cleanup through the parent before its
    // child. Within a node the handlers run in the order they were added, across keys.
    EXPECT_EQ(log, (std::vector<std::string>{"c exit", "p2 exit", "p3 exit", "p2 cleanup", "p3 cleanup", "c cleanup"}));
    EXPECT_FALSE(child->isRunning());
    // The MoveBy started above is dropped by leaving, though it had not run out.
    EXPECT_EQ(child->numberOfRunningActions(), 0);
    EXPECT_EQ(parent->parent(), nullptr);
}

TEST(Node, ChangesInTheRunningSceneAskForARedraw) {
    RedrawFlag flag;
    auto scene = Node::create();
    auto n = Node::create();
    scene->addChild(n);
    scene->enterScene(&flag);
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    // The changes build on one another: the position stays at (3, 4) for the check after the loop,
    // and from the fourth case on the node is hidden, yet its z and children still ask for a
    // redraw.
    const Case cases[] = {{"position", [&] { n->setPosition(3, 4); }}, {"scale", [&] { n->setScale(2); }},
                          {"opacity", [&] { n->setOpacity(7); }},      {"visible", [&] { n->setVisible(false); }},
                          {"z", [&] { n->setLocalZOrder(5); }},        {"child", [&] { n->addChild(Node::create()); }}};
    for (const Case& c : cases) {
        flag.set = false;
        c.change();
        EXPECT_TRUE(flag.set) << c.what;
    }
    flag.set = false;
    n->setPosition(3, 4);  // no change
    EXPECT_FALSE(flag.set);
    n->removeFromParent();
    // Cleared after the removal, which is itself a change to the scene and may set it.
    flag.set = false;
    n->setPosition(9, 9);  // not in the scene any more
    EXPECT_FALSE(flag.set);
}

TEST(Node, HitTestThroughARotatedScaledParent) {
    auto parent = Node::create();
    parent->setPosition(100, 100);
    parent->setRotation(90);  // clockwise
    parent->setScale(2);
    auto child = Node::create();
    child->setContentSize({20, 10});
    child->setPosition(10, 0);
    parent->addChild(child);
    // Child (5, 5) -> parent (15, 5) -> scaled (30, 10) -> turned clockwise (10, -30) -> (110, 70).
    struct Case {
        Vec2 world;
        bool hit;
    };
    // In world space the child covers 100..120 by 40..80. (101, 79) and (119, 41) are just inside
    // opposite corners, and the three misses lie beyond the left, top and right edges.
    const Case cases[] = {{{110, 70}, true}, {{101, 79}, true}, {{119, 41}, true},
                          {{95, 70}, false}, {{110, 85}, false}, {{130, 100}, false}};
    for (const Case& c : cases) EXPECT_EQ(child->hitTest(c.world), c.hit) << c.world.x << "," << c.world.y;
    Vec2 local = child->convertToNodeSpace({110, 70});
    EXPECT_NEAR(local.x, 5, 1e-4f);
    EXPECT_NEAR(local.y, 5, 1e-4f);
    // The way back must undo the way there. The tolerance is wider because the numbers are larger
    // and pass through a rotation in floats.
    Vec2 back = child->convertToWorldSpace(local);
    EXPECT_NEAR(back.x, 110, 1e-3f);
    EXPECT_NEAR(back.y, 70, 1e-3f);

    parent->setRotation(0);
    // A child point (x, y) in parent space now lands on (100 - x, 100 + y), so the child covers
    // 70..90 by 100..110. (115, 105) is where it would lie without the mirroring.
    parent->setScale(-1, 1);  // mirrored: the child lies left of the parent
    EXPECT_TRUE(child->hitTest({85, 105}));
    EXPECT_FALSE(child->hitTest({115, 105}));
    parent->setScale(0);
    EXPECT_FALSE(child->hitTest({100, 100}));  // a flat parent hits nothing
}

TEST(Node, AnchorAndIgnoredAnchorPlaceTheBox) {
    auto n = Node::create();
    n->setContentSize({100, 50});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setPosition(200, 100);
    Rect box = n->boundingBox();
    // Half the size is taken off the position: 200 - 50 = 150 and 100 - 25 = 75.
    EXPECT_EQ(box, (Rect{{150, 75}, {100, 50}}));
    // The anchor keeps its value but no longer moves the box, whose lower left corner is now the
    // position.
    n->setIgnoreAnchorPointForPosition(true);
    EXPECT_EQ(n->boundingBox(), (Rect{{200, 100}, {100, 50}}));
}

// An exit handler that puts the leaving child somewhere again: the child belongs where it was put,
// whether it left alone or with all its siblings, and whether it went elsewhere or came back.
TEST(Node, AChildAddedAgainByItsExitHandlerStaysWhereItWasPut) {
    struct Case {
        const char* what;
        bool all;       // removeAllChildren instead of removeChild
        bool backHere;  // re-added to the same parent
    };
    for (const Case& c : {Case{"one, elsewhere", false, false}, Case{"all, elsewhere", true, false},
                          Case{"one, back", false, true}, Case{"all, back", true, true}}) {
        SCOPED_TRACE(c.what);
        RedrawFlag flag;
        auto scene = Node::create(), parent = Node::create(), other = Node::create(), child = Node::create();
        scene->addChild(parent);
        scene->addChild(other);
        parent->addChild(child);
        // The child must be running before it is removed, or it would have no scene to exit and
        // the handler would not put it back.
        scene->enterScene(&flag);
        Node* target = c.backHere ? parent.get() : other.get();
        int cleanups = 0;
        // Lets the handler act on the first exit alone, so that a further one is not answered with
        // another addChild.
        bool putBack = false;
        child->addEventHandler("move", [&, target](Node& n, NodeEvent e) {
            if (e == NodeEvent::Exit && !putBack) {
                putBack = true;
                // The handler gets a plain reference, while addChild needs an owning pointer.
                target->addChild(n.shared_from_this());
            }
            if (e == NodeEvent::Cleanup) ++cleanups;
        });
        // The handler runs inside this call and changes the tree under it, so the removal must not
        // finish by detaching a child that has a new place.
        if (c.all) parent->removeAllChildren();
        else parent->removeChild(child.get());

        EXPECT_EQ(child->parent(), target);
        // Exactly one entry: a child that came back must not be listed twice, nor be erased by the
        // removal still under way.
        ASSERT_EQ(target->children().size(), 1u);
        EXPECT_EQ(target->children()[0], child);
        EXPECT_TRUE(child->isRunning());
        // Cleanup is for a node that has really left. This one was running again before the
        // removal ended, so it must get none.
        EXPECT_EQ(cleanups, 0);
        // When the child came back, parent is the target itself and holds it.
        if (!c.backHere) {
            EXPECT_TRUE(parent->children().empty());
        }
        child->removeEventHandlers("move");
        // An ordinary removal must work from the new place, which shows that the child's parent
        // and the target's list agree.
        child->removeFromParent();
        EXPECT_TRUE(target->children().empty());
        EXPECT_EQ(child->parent(), nullptr);
    }
}

// A node put under itself or one of its own descendants is refused, and the tree stays as it was.
TEST(Node, ANodeCannotGoUnderItsOwnChildren) {
    // Parents own their children through shared pointers, so a loop in the tree would also keep
    // its nodes alive for good.
    auto top = Node::create(), middle = Node::create(), bottom = Node::create();
    top->addChild(middle);
    middle->addChild(bottom);
    testing::internal::CaptureStderr();
    // Three kinds of loop: under a grandchild, under a direct child, and under the node itself.
    bottom->addChild(top);
    middle->addChild(top);
    bottom->addChild(bottom);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("cannot be added under itself"), std::string::npos);
    EXPECT_EQ(top->parent(), nullptr);
    EXPECT_EQ(middle->parent(), top.get());
    EXPECT_EQ(bottom->parent(), middle.get());
    EXPECT_TRUE(bottom->children().empty());
    // The refused calls must not have left a second entry, or dropped the one that was there.
    ASSERT_EQ(middle->children().size(), 1u);
    bottom->setPosition(5, 7);
    middle->setPosition(10, 0);
    // The offsets still add up through the chain: 10 + 5 = 15 and 0 + 7 = 7, with top at the
    // origin.
    EXPECT_EQ(bottom->convertToWorldSpace({0, 0}), (Vec2{15, 7}));
}
