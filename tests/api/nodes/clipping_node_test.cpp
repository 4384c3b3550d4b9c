// Clipping nodes: the rectangle, what shows of their children, and re-creation from a record.
#include "PictureFixture.h"

#include "api/nodes/ClippingNode.h"
#include "api/nodes/Sprite.h"
#include "engine/scene/ClippingNode.h"

namespace {

using apitest::kBlack;
using apitest::kGreen;
using apitest::near;
using kova::ClippingNode;

// A clipping node takes a centre and a size, and the engine node behind it holds the resulting
// rectangle. The tests check that rectangle directly, then through the pixels of a child, and
// finally after a trip through a saved record. The optional fields on the node and the engine
// rectangle have to change together or not at all.
class Clipping : public apitest::PictureTest {
protected:
    static std::optional<engine::Rect> rectOf(const ClippingNode& c) {
        // The cast is unchecked and relies on create() having put an engine clipping node behind
        // c. An empty result means no rectangle is set.
        return static_cast<engine::ClippingNode&>(*c.node).clipRect();
    }
};

TEST_F(Clipping, RectangleIsCentredOnTheGivenPointAndNeedsBothSizes) {
    auto c = ClippingNode::create(api(), "clip");
    EXPECT_EQ(c->type, "ClippingNode");
    EXPECT_FALSE(rectOf(*c));
    // The origin is the centre less half the size: 100 - 20/2 = 90 and 50 - 10/2 = 45.
    c->setClippingSize(100, 50, 20, 10);
    EXPECT_EQ(rectOf(*c), (engine::Rect{{90, 45}, {20, 10}}));
    EXPECT_EQ(c->clipXpos, 100);
    EXPECT_EQ(c->clipHeight, 10);

    // With one size missing the whole call is ignored, centre included, so the earlier rectangle
    // and clipWidth stay.
    c->setClippingSize(0, 0, 30, std::nullopt);
    c->setClippingSize(0, 0, std::nullopt, 30);
    EXPECT_EQ(rectOf(*c), (engine::Rect{{90, 45}, {20, 10}}));
    EXPECT_EQ(c->clipWidth, 20);

    c->setClippingSize(std::nullopt, std::nullopt, 8, 6);  // the centre defaults to (0, 0)
    EXPECT_EQ(rectOf(*c), (engine::Rect{{-4, -3}, {8, 6}}));
}

TEST_F(Clipping, ChildrenShowOnlyInsideTheRectangle) {
    auto c = ClippingNode::create(api(), "clip");
    c->setPosition(300.0, 300.0);
    api().AttachDisplay(c);
    png(root_, "big.png", kGreen, 200, 200);
    auto child = kova::Sprite::create(api(), "big", "big.png", std::nullopt, true);
    ASSERT_NE(child, nullptr);
    api().AttachDisplay(child, "clip");
    EXPECT_TRUE(near(at(snapshot(), 210, 300), kGreen));  // no rectangle: whole

    // The centre is relative to the node at (300, 300): x is 300 + 10 ± 20, and y is 300 - 5 ± 10
    // because up is positive.
    c->setClippingSize(10, 5, 40, 20);  // engine y up: logical x 290..330, y 285..305
    auto img = snapshot();
    // The samples lie 2 pixels inside or 3 pixels outside an edge, so a shift of a few pixels in
    // any direction fails.
    EXPECT_TRUE(near(at(img, 292, 287), kGreen));
    EXPECT_TRUE(near(at(img, 328, 303), kGreen));
    EXPECT_TRUE(near(at(img, 287, 295), kBlack));
    EXPECT_TRUE(near(at(img, 333, 295), kBlack));
    EXPECT_TRUE(near(at(img, 310, 282), kBlack));
    EXPECT_TRUE(near(at(img, 310, 308), kBlack));
}

TEST_F(Clipping, GenRestoresTheRectangleOnlyWhenAllFourFieldsAreSaved) {
    auto saved = ClippingNode::create(api(), "clip");
    saved->setPosition(120.0, 80.0);
    saved->setZ(4);
    saved->setClippingSize(100, 50, 20, 10);
    nlohmann::json record = saved->serialize();
    EXPECT_EQ(record["clipXpos"], 100);
    EXPECT_EQ(record["clipYpos"], 50);

    auto back = std::dynamic_pointer_cast<ClippingNode>(ClippingNode::gen(api(), record));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, "clip");
    EXPECT_EQ(back->position(), (std::pair<double, double>{120, 80}));
    EXPECT_EQ(back->zOrder, 4);
    EXPECT_EQ(rectOf(*back), (engine::Rect{{90, 45}, {20, 10}}));

    // Three fields out of four restore none of them: clipXpos is empty too, although the record
    // still has it.
    record.erase("clipHeight");
    auto partial = std::dynamic_pointer_cast<ClippingNode>(ClippingNode::gen(api(), record));
    EXPECT_FALSE(rectOf(*partial));
    EXPECT_FALSE(partial->clipXpos);
}

}  // namespace
