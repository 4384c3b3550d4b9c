// Colour layers: the rectangle they cover (drawn and touched), and re-creation from a record.
#include "PictureFixture.h"

#include "api/nodes/ColorLayer.h"

namespace {

using apitest::kBlack;
using apitest::near;
using kova::ColorLayer;

// A colour layer is tested as both a picture and a touch area, and the two must cover the same
// rectangle. Tests create or rebuild a layer, place it, attach it, then compare snapshot pixels or
// engine hit tests with the expected area. Points are written in logical coordinates with y down,
// and hits() flips y for the engine.
class Layer : public apitest::PictureTest {
protected:
    // Whether the engine hit test takes the logical point (y down from the top of the design screen).
    bool hits(const ColorLayer& l, double x, double y) {
        return l.node->hitTest({static_cast<float>(x), static_cast<float>(apitest::kH - y)});
    }
};

TEST_F(Layer, ItsBottomLeftCornerSitsAtItsPosition) {
    auto l = ColorLayer::create(api(), "area", 10, 200, 90, 255, 100, 50);
    EXPECT_EQ(l->type, "ColorLayer");
    // The logical anchor counts y downwards, so (0, 1) is the bottom left, which is (0, 0) in the
    // engine.
    EXPECT_EQ(l->anchorX, 0);
    EXPECT_EQ(l->anchorY, 1);
    EXPECT_EQ(l->anchor(), (std::pair<double, double>{0, 0}));
    // With size 100 by 50 the layer covers x 10 to 110 and y 150 to 200, growing upwards from its
    // position.
    l->setPosition(10.0, 200.0);
    api().AttachDisplay(l);
    // The point (60, 225) would be inside if the layer hung below its position. The others lie 2
    // pixels to either side of an edge, or in the middle.
    struct Point {
        double x, y;
        bool inside;
    } points[] = {{60, 175, true}, {60, 225, false},  {12, 152, true}, {108, 198, true},
                  {8, 175, false}, {112, 175, false}, {60, 148, false}};
    auto img = snapshot();
    for (const auto& p : points) {
        EXPECT_EQ(hits(*l, p.x, p.y), p.inside) << p.x << "," << p.y;
        EXPECT_TRUE(near(at(img, static_cast<int>(p.x), static_cast<int>(p.y)),
                         p.inside ? engine::Color4B{10, 200, 90, 255} : kBlack))
            << p.x << "," << p.y;
    }
}

TEST_F(Layer, FullScreenLayerAtTheBottomLeftCoversTheScreen) {
    auto l = ColorLayer::create(api(), "full", 255, 255, 255, 255, apitest::kW, apitest::kH);
    // The position is the bottom left corner and logical y grows downwards, so y is the full
    // screen height, not 0.
    l->setPosition(0.0, static_cast<double>(apitest::kH));
    api().AttachDisplay(l);
    auto img = snapshot();
    for (auto [x, y] : {std::pair{1, 1}, {1278, 1}, {1, 718}, {1278, 718}, {640, 360}})
        EXPECT_TRUE(near(at(img, x, y), {255, 255, 255, 255})) << x << "," << y;
}

TEST_F(Layer, OpacityAndColourOfCreation) {
    auto l = ColorLayer::create(api(), "half", 200, 100, 0, 128, 40, 40);
    EXPECT_EQ(l->opacity, 128);
    EXPECT_EQ(l->color, (std::array<double, 3>{200, 100, 0}));
    l->setPosition(100.0, 140.0);
    api().AttachDisplay(l);
    // Blended over black, 128/255 is about one half: 200 becomes 100 and 100 becomes 50.
    EXPECT_TRUE(near(at(snapshot(), 120, 120), {100, 50, 0, 255}));
}

TEST_F(Layer, GenRebuildsTheLayerWithItsSizeColourAndConnectLabel) {
    // The record mixes kinds on purpose: _y is a numeric text, and visible is false although the
    // rebuilt layer is expected to be visible.
    nlohmann::json record = {
        {"type", "ColorLayer"},  {"id", "touch1"}, {"color", {10, 20, 30}}, {"opacity", 77},     {"width", 100},
        {"height", 50},          {"_x", 10},       {"_y", "200"},           {"connect", "next"}, {"touchPriority", 5},
        {"drawOrder", 9},        {"zOrder", 3},    {"anchorX", 0},          {"anchorY", 1},      {"visible", false},
        {"touchRegisted", true},
    };
    auto l = std::dynamic_pointer_cast<ColorLayer>(ColorLayer::gen(api(), record));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->id, "touch1");
    EXPECT_EQ(l->color, (std::array<double, 3>{10, 20, 30}));
    EXPECT_EQ(l->getColor(), (std::array<double, 3>{10, 20, 30}));
    EXPECT_EQ(l->opacity, 77);
    EXPECT_EQ(l->contentSize(), (std::pair<double, double>{100, 50}));
    EXPECT_EQ(l->connect, "next");
    EXPECT_EQ(l->touchPriority, 5);
    EXPECT_EQ(l->drawOrder, 9);
    EXPECT_EQ(l->zOrder, 3);
    EXPECT_EQ(l->touchRegisted, true);
    EXPECT_TRUE(l->visible);
    EXPECT_EQ(l->position(), (std::pair<double, double>{10, 200}));
    api().AttachDisplay(l);
    // The same two points as in the position test: the rebuilt layer must also extend upwards from
    // y 200.
    EXPECT_TRUE(hits(*l, 60, 175));
    EXPECT_FALSE(hits(*l, 60, 225));

    // A second trip shows that colour and connect are written by serialize() as well as read by
    // gen().
    auto again = std::dynamic_pointer_cast<ColorLayer>(ColorLayer::gen(api(), l->serialize()));
    EXPECT_EQ(again->serialize()["color"], record["color"]);
    EXPECT_EQ(again->connect, "next");
}

}  // namespace
