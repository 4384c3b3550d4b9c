// The dump of a run's state: registered nodes, threads and variables as the display API and the
// machine hold them.
#include "api/ApiFixture.h"

#include "api/nodes/ColorLayer.h"
#include "api/nodes/Sprite.h"
#include "boot/PlayerGlobals.h"
#include "boot/headless/Dump.h"
#include "engine/image/Image.h"
#include "vm/Machine.h"

namespace {

using json = nlohmann::json;

class DumpTest : public apitest::ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        kova::Scene::create(api());
    }
    // Dumps the given machine together with the fixture's own globals and display API; the last
    // source is left null, which dumpState() has to accept.
    json dump(const vm::Machine& machine) {
        boot::DumpSources s{globals_, machine, &api(), nullptr};
        return boot::dumpState(s);
    }
    boot::PlayerGlobals globals_;
};

}  // namespace

TEST_F(DumpTest, RegisteredNodesWithTheirFields) {
    // 4 x 2 pixels of 4 bytes each. The test never sets the sprite's size, so the width 4 and
    // height 2 expected below come from this picture.
    engine::Image picture{4, 2, std::vector<uint8_t>(4 * 2 * 4, 200)};
    auto png = engine::encodePng(picture);
    root_.write("p.png", std::string(png.begin(), png.end()));
    auto sprite = kova::Sprite::create(api(), "s", std::string("p.png"), std::nullopt, true);
    ASSERT_TRUE(sprite);
    sprite->setPosition(10.0, 20.0);
    sprite->setOpacity(128);
    api().AttachDisplay(sprite);
    auto layer = kova::ColorLayer::create(api(), "layer", 1, 2, 3, 255, 30, 40);
    layer->setVisible(false);
    api().AttachDisplay(layer, "s");

    vm::Machine machine;
    json nodes = dump(machine)["nodes"];
    ASSERT_EQ(nodes.size(), 2u);
    // Compares the whole object, so a field added to or dropped from a sprite's record fails here
    // as well as a wrong value.
    EXPECT_EQ(nodes[0], json({{"id", "s"}, {"type", "Sprite"}, {"x", 10.0}, {"y", 20.0}, {"width", 4.0}, {"height", 2.0},
                              {"visible", true}, {"opacity", 128.0}, {"picture", "p.png"}}));
    EXPECT_EQ(nodes[1]["id"], "layer");
    EXPECT_EQ(nodes[1]["type"], "ColorLayer");
    EXPECT_EQ(nodes[1]["width"], 30.0);
    // A hidden node is still listed, with its visibility as a field. The layer, attached under
    // "s", stands beside its parent in one flat list.
    EXPECT_EQ(nodes[1]["visible"], false);
    EXPECT_TRUE(nodes[1]["picture"].is_null());
}

TEST_F(DumpTest, LiveThreadsWithWhereTheyStand) {
    vm::Machine machine;
    // Stops the thread that calls the macro, so each call of "s" below leaves a live thread
    // standing inside it.
    machine.handlers.set("HBX_STOP", [](vm::Machine& m) { m.stop(); });
    const std::string text = "#hbc 1\nmacro 멈춤\n  handler HBX_STOP\nend\nbody\n  set a = \"가\"\n  call 멈춤()\n  set b = 2\nend\n";
    // Any module name gets the same text, so both calls of "s" run this body.
    machine.hooks.readModule = [&](const std::string&) { return std::optional<std::string>(text); };
    machine.call("s");
    machine.call("s");
    json d = dump(machine);
    // There is no "b": both threads stop within the call, before the body's last assignment is
    // reached.
    EXPECT_EQ(d["variables"], json({{"a", "가"}}));
    ASSERT_EQ(d["threads"].size(), 2u);
    // The second thread, whose index is 2 because threads are numbered from 1. Its frames run from
    // the outermost to the innermost, and "at" repeats the innermost one.
    const json& t = d["threads"][1];
    EXPECT_EQ(t["index"], 2);
    EXPECT_EQ(t["macro"], "s");
    EXPECT_EQ(t["running"], false);
    EXPECT_EQ(t["frames"], json::parse(R"([{"macro": "s", "instruction": 2}, {"macro": "멈춤", "instruction": 2}])"));
    EXPECT_EQ(t["at"], json({{"macro", "멈춤"}, {"instruction", 2}}));
}
