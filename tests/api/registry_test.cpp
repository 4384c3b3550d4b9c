// The display registry: attach, detach, clears, preserve, ids and scene replacement.
#include "ApiFixture.h"

namespace {

using apitest::ApiTest;
using kova::Node;
using kova::Scene;

// Checks how the registry of ids, the scene's tree of engine nodes and a node's own exit state
// stay in step. attach creates a node and registers it in one call, so a test can then compare
// what FindNode returns with where the engine node hangs. Detaching changes both sides, while
// clearing the registry or changing an id can leave a node drawn but no longer findable. The last
// test covers generated ids, which have to be free in the timer registry as well.
class Registry : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        Scene::create(api());
    }
    std::shared_ptr<Node> attach(const std::string& id, const std::string& parent = "") {
        auto n = Node::create(api(), id);
        api().AttachDisplay(n, parent);
        return n;
    }
};

TEST_F(Registry, AttachUnderAUsedIdRemovesTheOldNodeAndItsSubtree) {
    auto old = attach("a");
    auto child = attach("a.child", "a");
    int exits = 0;
    old->registOnExit("count", [&](Node&) { ++exits; });
    child->registOnExit("count", [&](Node&) { ++exits; });
    auto replacement = attach("a");
    EXPECT_EQ(api().FindNode("a"), replacement);
    EXPECT_EQ(api().FindNode("a.child"), nullptr);
    // One exit from the old node and one from its child: the replacement takes down the subtree,
    // not just the node whose id is reused.
    EXPECT_EQ(exits, 2);
    EXPECT_TRUE(old->isDestroyed);
    // The test still holds the old object, so it outlives its removal, but its engine node has
    // been let go.
    EXPECT_EQ(old->node, nullptr);
}

TEST_F(Registry, ParentIdThatIsItselfOrUnknownPutsTheNodeAtTopLevel) {
    // The id stays "self" in all three rounds: the first names the node as its own parent, the
    // second an id nobody has, the third no parent.
    for (const std::string parent : {"self", "nobody", ""}) {
        auto n = attach("self", parent);
        EXPECT_TRUE(n->parent.isScene()) << parent;
        EXPECT_EQ(n->node->parent(), api().scene()->layer.get()) << parent;
    }
}

TEST_F(Registry, EmptyIdIsDrawnButNeverRegistered) {
    auto n = attach("");
    EXPECT_EQ(api().FindNode(""), nullptr);
    // This clear finds its nodes through the registry, so a node that was not entered there stays
    // on the screen.
    api().ClearNonPreserveDisplay();
    EXPECT_NE(n->node, nullptr);
    EXPECT_EQ(n->node->parent(), api().scene()->layer.get());
}

TEST_F(Registry, DetachTwiceDoesNothingAndTakesTheRegisteredSubtree) {
    auto p = attach("p");
    attach("c1", "p");
    // c2 hangs under c1 and not directly under p, so its removal shows that detaching goes down
    // more than one level.
    attach("c2", "c1");
    int exits = 0;
    p->registOnExit("x", [&](Node&) { ++exits; });
    api().DetachDisplay(p);
    api().DetachDisplay(p);
    EXPECT_EQ(exits, 1);
    for (const char* id : {"p", "c1", "c2"}) EXPECT_EQ(api().FindNode(id), nullptr) << id;
}

TEST_F(Registry, ExitHandlingRunsOnceWithEventsInOrder) {
    auto n = attach("n");
    std::vector<std::string> order;
    // Names need not be unique. From A, B, A the call with true takes out the first A and leaves
    // B, A, which is the order that runs.
    for (const char* name : {"A", "B", "A"}) n->registOnExit(name, [&, name](Node&) { order.push_back(name); });
    n->unregistOnExit("A", true);
    EXPECT_EQ(n->exitEvent.size(), 2u);
    api().DetachDisplay(n);
    EXPECT_EQ(order, (std::vector<std::string>{"B", "A"}));
    EXPECT_TRUE(n->isExited.value_or(false));
    n->unregistOnExit("A");
    // The exit did not use up the list: B and A were both still there, and removing A leaves one.
    EXPECT_EQ(n->exitEvent.size(), 1u);
}

TEST_F(Registry, ClearDisplayForgetsNodesThatStayOnScreenUntilTheSceneGoes) {
    auto n = attach("n");
    int exits = 0;
    n->registOnExit("x", [&](Node&) { ++exits; });
    api().ClearDisplay();
    EXPECT_EQ(api().FindNode("n"), nullptr);
    ASSERT_NE(n->node, nullptr);
    EXPECT_NE(n->node->parent(), nullptr);
    std::weak_ptr<Node> weak = n;
    // With the test's own reference gone, the weak pointer can tell whether clearing the scene
    // released the last owner.
    n.reset();
    api().Clear();
    EXPECT_EQ(api().scene(), nullptr);
    EXPECT_EQ(exits, 1) << "the forgotten node still ran its exit when the scene was cleared";
    EXPECT_TRUE(weak.expired());
}

TEST_F(Registry, ClearNonPreserveKeepsPreservedNodesOnly) {
    auto top = attach("top");
    top->setPreserve(true);
    auto keptChild = attach("keptChild", "top");
    keptChild->setPreserve(true);
    attach("plainChild", "top");
    attach("other");
    // Preserving a node does not save it from its parent: "other" is removed and takes its
    // preserved child along. The reverse holds for plainChild, which goes although its parent
    // stays.
    auto orphan = attach("orphan", "other");
    orphan->setPreserve(true);
    api().ClearNonPreserveDisplay();
    EXPECT_NE(api().FindNode("top"), nullptr);
    EXPECT_NE(api().FindNode("keptChild"), nullptr);
    for (const char* id : {"plainChild", "other", "orphan"}) EXPECT_EQ(api().FindNode(id), nullptr) << id;
}

TEST_F(Registry, CreationCounterRestartsAfterAClear) {
    attach("a");
    auto b = attach("b");
    // Counting starts at 0, so "a" took 0 and "b" takes 1.
    EXPECT_EQ(b->drawOrder, 1);
    api().ClearDisplay();
    EXPECT_EQ(Node::create(api(), "c")->drawOrder, 0);
}

TEST_F(Registry, ChangeIdMovesTheEntryAndOverwritesWithoutDetaching) {
    auto a = attach("a");
    auto b = attach("b");
    // Unlike attaching under a used id, this takes over the entry without running the other node's
    // exit: b keeps its engine node but can no longer be found.
    a->changeId("b");
    EXPECT_EQ(api().FindNode("b"), a);
    EXPECT_EQ(api().FindNode("a"), nullptr);
    EXPECT_FALSE(b->detached.has_value());
    EXPECT_NE(b->node, nullptr);
}

TEST_F(Registry, ANewSceneEmptiesTheRegistryBeforeItsOwnNodesAttach) {
    attach("old");
    auto scene = Scene::create(api());
    EXPECT_EQ(api().scene(), scene);
    EXPECT_EQ(api().FindNode("old"), nullptr);
    auto fresh = attach("fresh");
    // A frame has to pass here so that any late clean-up of the old scene would show by removing
    // the fresh node.
    frames(1);
    EXPECT_EQ(api().FindNode("fresh"), fresh);
    EXPECT_EQ(fresh->node->parent(), scene->layer.get());
}

TEST_F(Registry, ChildrenComeThroughTheBackLinkInEngineOrder) {
    auto p = attach("p");
    auto c2 = attach("c2", "p");
    // c2 is attached first but has the higher z, so the expected c1, c2 is drawing order and not
    // order of attachment.
    c2->setZ(2);
    auto c1 = attach("c1", "p");
    p->node->addChild(engine::Node::create());  // engine-only object: skipped
    EXPECT_EQ(p->children(), (std::vector<std::shared_ptr<Node>>{c1, c2}));
}

TEST_F(Registry, GeneratedIdsAreFreeInEveryRegistryAndReservedUntilRegistered) {
    // An id is the prefix and the clock's current second; when that is taken, a number counting
    // from 0 is added at the end.
    const std::string t = "AUTO_1700000000";
    EXPECT_EQ(api().GetUUID(), t);
    EXPECT_EQ(api().GetUUID(), t + "0") << "the first id is reserved until its holder registers";
    attach(t);
    api().idGenerator().frameEnded();
    EXPECT_EQ(api().GetUUID(), t + "0") << "an unregistered reservation ends with the frame";
    api().idGenerator().frameEnded();
    // The id is now held by a running timer and not by a node, yet the generator must skip it and
    // go on to "1".
    auto timer = kova::Timer::create(api(), t + "0", 1.0, nullptr);
    timer->run();
    EXPECT_EQ(api().GetUUID(), t + "1");
    api().DetachDisplay(api().FindNode(t));
    api().idGenerator().frameEnded();
    EXPECT_EQ(api().GetUUID(), t) << "a freed id of this second is handed out again";
    clock_ += 1;
    EXPECT_EQ(api().GetUUID(), "AUTO_1700000001");
}

}  // namespace
