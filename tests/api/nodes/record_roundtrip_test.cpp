// Node records: a tree of plain nodes saved as JSON text and re-created by type, in drawOrder, under
// their parents; what the record holds, what a reader ignores and what does not come back.
#include <algorithm>
#include <limits>

#include "ApiFixture.h"
#include "LogCapture.h"
#include "api/nodes/NodeRecord.h"

namespace {

using apitest::ApiTest;
using kova::Node;
using kova::Scene;
using nlohmann::json;

// A small imitation of saving and loading: save() turns the registered nodes into JSON text, and
// load() makes a new scene and rebuilds each node by its type. Tests build nodes, pass them
// through both steps and look them up again by id. Parents are named by id in the record, so they
// have to be attached before their children, which the sorting by drawOrder ensures. Other tests
// call genNode directly with handwritten records to check what is read, ignored or refused.
class NodeRecords : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        Scene::create(api());
    }
    // An empty parent id attaches the node directly to the scene.
    std::shared_ptr<Node> attach(const std::string& id, const std::string& parent = "") {
        auto n = Node::create(api(), id);
        api().AttachDisplay(n, parent);
        return n;
    }

    // What a save writes: the record of every registered node, as one JSON text.
    std::string save() {
        json list = json::array();
        for (const auto& n : api()._regist_.Display.values()) list.push_back(n->serialize());
        std::reverse(list.begin(), list.end());  // the order of the list must not matter
        return list.dump();
    }

    // What a load does: a fresh scene, then every record re-created in drawOrder and attached.
    void load(const std::string& text) {
        Scene::create(api());
        json list = json::parse(text);
        // Parents were attached before their children and so have the lower drawOrder. Without the
        // sort, the reversed list would ask for parents that do not exist yet.
        std::stable_sort(list.begin(), list.end(),
                         [](const json& a, const json& b) { return a["drawOrder"].get<int>() < b["drawOrder"].get<int>(); });
        for (const json& r : list) {
            auto n = kova::genNode(api(), r);
            // A failed ASSERT leaves only load(), not the test that called it, so later checks in
            // that test still run.
            ASSERT_NE(n, nullptr) << r.dump();
            const json& parent = r["parent"];
            // A parent that is the scene has only a type in the record and no id, so it is turned
            // into the empty id.
            api().AttachDisplay(n, parent["type"] == "Scene" ? "" : parent["id"].get<std::string>());
        }
    }
};

// Plain copies of what the engine node holds, so they can still be compared once the original
// nodes have been replaced.
struct Shown {
    std::string parent;
    engine::Vec2 position;
    float scaleX, scaleY, rotation;
    uint8_t opacity;
    engine::Vec2 anchor;
    int z;
    std::vector<std::string> children;
};

Shown shown(const Node& n) {
    Shown s;
    // The parent is held weakly. If there is no parent node to lock, the name stays empty.
    if (auto p = n.parent.node.lock()) s.parent = p->id;
    s.position = n.node->position();
    s.scaleX = n.node->scaleX();
    s.scaleY = n.node->scaleY();
    s.rotation = n.node->rotation();
    s.opacity = n.node->opacity();
    s.anchor = n.node->anchorPoint();
    s.z = n.node->localZOrder();
    for (const auto& c : n.children()) s.children.push_back(c->id);
    return s;
}

TEST_F(NodeRecords, ATreeOfPlainNodesComesBackFromItsSavedText) {
    // The tree is a with children b and e, c under b, and d beside a. Nearly every field gets a
    // value other than its default, so one lost on the way shows up.
    auto a = attach("a");
    a->setContentSize(200, 100);
    a->setAnchorPoint(0, 1);
    a->setPosition(100, 200);
    a->setScale(2, 0.5);
    a->setRotate(30);
    a->setOpacity(128);
    a->setZ(3);
    a->setBlendMode("더하기");
    a->setIncludeScreenShot(false);
    a->touchPriority = 60000;
    a->touchRegisted = true;
    a->onAnim = true;
    a->onTouchAnim = std::string("흔들기");
    a->callstack = 4;
    // Anchors are set as the commands set them: a record always applies its anchor, so a plain
    // node left at the engine's default anchor would come back at the record's.
    auto b = attach("b", "a");
    b->setAnchorPoint(0.25, 0.75);
    b->setContentSize(40, 30);
    // Positions may be texts, even with blanks around the number, and must come back as the same
    // texts.
    b->setPosition(vm::Value("10"), vm::Value(" 20 "));
    auto c = attach("c", "b");
    c->setAnchorPoint(0.5, 0.5);
    c->setPosition(-5, 7.5);
    c->setZ(-1);
    auto e = attach("e", "a");
    e->setAnchorPoint(1, 0);
    // With z -2 against the 0 of b, e differs in z order from its sibling, so the comparison of
    // children covers more than attach order.
    e->setZ(-2);
    auto d = attach("d");
    d->setAnchorPoint(0.5, 0.5);
    d->setPosition(640, 360);

    std::map<std::string, Shown> before;
    std::map<std::string, json> records;
    for (const auto& n : api()._regist_.Display.values()) {
        // Both the engine state and the record are taken before the load, as the two are compared
        // separately afterwards.
        before[n->id] = shown(*n);
        records[n->id] = n->serialize();
    }
    load(save());

    for (const char* id : {"a", "b", "c", "d", "e"}) {
        auto n = api().FindNode(id);
        ASSERT_NE(n, nullptr) << id;
        const Shown now = shown(*n), then = before[id];
        EXPECT_EQ(now.parent, then.parent) << id;
        // Engine values are floats worked out again from the record, so they are compared with a
        // small tolerance.
        EXPECT_FLOAT_EQ(now.position.x, then.position.x) << id;
        EXPECT_FLOAT_EQ(now.position.y, then.position.y) << id;
        EXPECT_FLOAT_EQ(now.scaleX, then.scaleX) << id;
        EXPECT_FLOAT_EQ(now.scaleY, then.scaleY) << id;
        EXPECT_FLOAT_EQ(now.rotation, then.rotation) << id;
        EXPECT_EQ(now.opacity, then.opacity) << id;
        EXPECT_FLOAT_EQ(now.anchor.x, then.anchor.x) << id;
        EXPECT_FLOAT_EQ(now.anchor.y, then.anchor.y) << id;
        EXPECT_EQ(now.z, then.z) << id;
        EXPECT_EQ(now.children, then.children) << id << ": children in the same engine order";
        // The record of the re-created node says what the saved one said, but for what a load resets.
        json again = n->serialize(), saved = records[id];
        // Erasing a key that is not there does nothing, so one list serves both records.
        for (json* r : {&again, &saved})
            for (const char* reset : {"visible", "isPreserve", "exitEvent", "isDestroyed", "isExited", "detached"})
                r->erase(reset);
        EXPECT_EQ(again, saved) << id;
    }
    EXPECT_EQ(api().FindNode("b")->_x, vm::Value("10")) << "a numeric text stays a text";
    EXPECT_EQ(api().FindNode("b")->_y, vm::Value(" 20 "));
    auto restored = api().FindNode("a");
    EXPECT_EQ(restored->drawOrder, 0);
    // The nodes were attached in the order a, b, c, e, d, which numbers them 0 to 4, and the load
    // keeps those numbers.
    EXPECT_EQ(api().FindNode("d")->drawOrder, 4);
    EXPECT_EQ(restored->blendMode, "더하기");
    EXPECT_FALSE(restored->includeScreenShot);
    EXPECT_EQ(restored->touchPriority, 60000);
    EXPECT_EQ(restored->touchRegisted, true);
    EXPECT_TRUE(restored->onAnim);
    // The onAnim flag comes back as a plain value, but no animation is started to match it.
    EXPECT_EQ(restored->ActiveActions(), 0) << "no action runs after a load";
    EXPECT_EQ(restored->callstack, 4);
    ASSERT_TRUE(restored->onTouchAnim.has_value());
    EXPECT_EQ(std::get<std::string>(*restored->onTouchAnim), "흔들기");
}

TEST_F(NodeRecords, WhatASaveDoesNotKeep) {
    auto n = attach("n");
    // Each value is set away from its default, so finding the default after the load proves it was
    // dropped.
    n->setVisible(false);
    n->setPreserve(true);
    n->setColor(10, 20, 30);
    n->perfectPriority = true;
    n->connect = "label";
    n->setFlip(true, false);
    n->registOnExit("touch_modal", [](Node&) {});
    load(save());
    auto back = api().FindNode("n");
    ASSERT_NE(back, nullptr);
    // Both the logical field and the isVisible() answer are checked, since a load could reset one
    // and not the other.
    EXPECT_TRUE(back->visible);
    EXPECT_TRUE(back->isVisible());
    EXPECT_FALSE(back->isPreserve);
    EXPECT_EQ(back->color, (std::array<double, 3>{255, 255, 255}));
    EXPECT_EQ(back->getColor(), (std::array<double, 3>{255, 255, 255}));
    EXPECT_FALSE(back->perfectPriority.has_value());
    EXPECT_FALSE(back->connect.has_value());
    // The horizontal flip set above must not return as a negative scale.
    EXPECT_GT(back->scale().first, 0) << "flips live only in the engine";
    EXPECT_TRUE(back->exitEvent.empty()) << "exit events come back through the load, not the record";
}

TEST_F(NodeRecords, ExitEventsAreSavedByNameWithWhetherTheSaveKeepsThem) {
    auto n = attach("n");
    n->registOnExit("touch_modal", [](Node&) {});
    n->registOnExit("KOVA_ANIM_MGR", [](Node&) {});
    // An event without a callback is still listed, since only the name and the keep flag are
    // written.
    n->registOnExit("key_modal", nullptr);
    // Going through text and back checks what a file would hold, not just the object in memory.
    const json r = json::parse(n->serialize().dump());
    // Key "1" is the name of the event and "3" says whether the save keeps it, which is false for
    // KOVA_ANIM_MGR.
    EXPECT_EQ(r["exitEvent"], json::parse(R"([{"1":"touch_modal","3":true},{"1":"KOVA_ANIM_MGR","3":false},
                                                {"1":"key_modal","3":true}])"));
    EXPECT_EQ(r["parent"], (json{{"type", "Scene"}}));
    EXPECT_EQ(r["x"], 0);
    EXPECT_EQ(r["y"], 0);
}

TEST_F(NodeRecords, AReaderIgnoresUnknownKeysAndValuesOfTheWrongKind) {
    // Valid, unknown and badly typed values share one record, so a bad one must not spoil the good
    // ones or stop the node from being made.
    const json r = json::parse(R"({
        "type": "Node", "id": "n", "_x": "64", "_y": 32, "drawOrder": 7,
        "visible": false, "isPreserve": true, "perfectPriority": true, "connect": "somewhere",
        "color": [1, 2, 3], "x": 5, "y": 6, "_children": [], "future": {"a": [1, 2]},
        "rotate": "not a number", "scaleX": true, "scaleY": "3", "opacity": null, "height": 50,
        "blendMode": 7, "touchRegisted": "yes", "onTouchAnim": {"kind": "tween"},
        "exitEvent": {"1": {"1": "touch_modal", "3": true}},
        "parent": {"type": "Scene", "record": {"deep": true}}
    })");
    auto n = kova::genNode(api(), r);
    ASSERT_NE(n, nullptr);
    api().AttachDisplay(n);
    EXPECT_EQ(n->id, "n");
    EXPECT_EQ(n->type, "Node");
    EXPECT_EQ(n->_x, vm::Value("64"));
    EXPECT_EQ(n->_y, vm::Value(32.0));
    const double c = api().contentScaleFactor();
    // Script units are divided by the content scale factor, and y is then counted from the bottom:
    // _y 32 lands at kH - 32 / c.
    EXPECT_FLOAT_EQ(n->node->position().x, static_cast<float>(64 / c));
    EXPECT_FLOAT_EQ(n->node->position().y, static_cast<float>(apitest::kH - 32 / c));
    EXPECT_EQ(n->drawOrder, 7);
    // A text that is no number leaves the default rotation. Likewise, the boolean given for scaleX
    // does not count as 1 or 0 but is ignored.
    EXPECT_EQ(n->rotate, 0);
    EXPECT_EQ(n->scaleX, 1);
    EXPECT_EQ(n->scaleY, 3) << "a number may come as a numeric text";
    EXPECT_EQ(n->opacity, 255);
    // The record has a height of 50 and no width, so neither is applied.
    EXPECT_FALSE(n->height.has_value()) << "a size needs both dimensions";
    EXPECT_EQ(n->blendMode, "기본");
    EXPECT_FALSE(n->touchRegisted.has_value());
    EXPECT_FALSE(n->onTouchAnim.has_value());
    EXPECT_TRUE(n->visible);
    EXPECT_FALSE(n->isPreserve);
    EXPECT_FALSE(n->connect.has_value());
    // A plain node ignores the colour in its record, unlike a colour layer, which rebuilds itself
    // from it.
    EXPECT_EQ(n->color, (std::array<double, 3>{255, 255, 255}));
}

TEST_F(NodeRecords, TextsThatAreNotUtf8SurviveTheSavedText) {
    const std::string cp949 = "\xb0\xa1";  // a Korean syllable in the old code page
    auto n = attach(cp949);
    // A byte that is not valid UTF-8 and an infinite number, neither of which JSON text can carry
    // directly.
    n->setPosition(vm::Value("\xff"), vm::Value(std::numeric_limits<double>::infinity()));
    n->onTouchAnim = cp949;
    std::string text;
    // By default the JSON library throws when it dumps invalid UTF-8, so serialize() has to encode
    // such texts beforehand.
    ASSERT_NO_THROW(text = save());
    load(text);
    auto back = api().FindNode(cp949);
    ASSERT_NE(back, nullptr);
    // The exact bytes must return, not a replacement character.
    EXPECT_EQ(back->_x, vm::Value("\xff"));
    EXPECT_EQ(back->_y, vm::Value(std::numeric_limits<double>::infinity()));
    EXPECT_EQ(std::get<std::string>(back->onTouchAnim.value()), cp949);
}

TEST_F(NodeRecords, RecordsThatNameNoClassMakeNoNode) {
    // Each bad record is paired with a part of the log line expected for it. The type may be
    // unknown, missing or not a text.
    const std::pair<const char*, const char*> cases[] = {
        {R"([])", "not an object"},
        {R"({"id": "g", "type": "Gizmo"})", R"(node record g: no node class named "Gizmo")"},
        {R"({"id": "g"})", "node record g: no node class named in its type"},
        {R"({"id": "g", "type": 3})", "node record g: no node class"},
    };
    for (const auto& [text, line] : cases) {
        // A new capture for each case, so a line logged for an earlier record cannot satisfy a
        // later one.
        testing_support::LogCapture log;
        EXPECT_EQ(kova::genNode(api(), json::parse(text)), nullptr) << text;
        EXPECT_TRUE(log.contains(line)) << text;
    }
}

TEST_F(NodeRecords, AClassRegisteredInTheTableIsPickedByItsType) {
    // The generator lets Node::gen read the common fields, then adds its own type and the connect
    // label, which a plain node would ignore.
    api().nodeClasses.registerGen("Marker", [](kova::Api& a, const json& r) {
        auto n = Node::gen(a, r);
        n->type = "Marker";
        n->connect = kova::record::text(r, "connect");
        return n;
    });
    auto n = kova::genNode(api(), json::parse(R"({"type": "Marker", "id": "m", "connect": "there", "_x": 5})"));
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->type, "Marker");
    EXPECT_EQ(n->connect, "there");
    // This value was read by the shared Node::gen step inside the custom generator.
    EXPECT_EQ(n->_x, vm::Value(5.0));
    // Adding a class must leave the built-in ones reachable by their own type.
    EXPECT_EQ(kova::genNode(api(), json::parse(R"({"type": "Node", "id": "p"})"))->type, "Node");
}

}  // namespace
