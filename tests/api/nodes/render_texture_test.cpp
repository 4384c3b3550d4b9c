// Render textures: which nodes they draw and where, what they leave alone on screen, their timer,
// and re-creation from a record.
#include "PictureFixture.h"

#include "LogCapture.h"

#include "api/nodes/ClippingNode.h"
#include "api/nodes/RenderTexture.h"
#include "api/nodes/Sprite.h"
#include "engine/scene/RenderTexture.h"

namespace {

using apitest::kBlack;
using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::near;
using kova::RenderTexture;
using kova::Sprite;

constexpr engine::Color4B kClear{0, 0, 0, 0};

// The tests share one pattern: put squares on the display, create a texture that lists some of
// their ids, run frames so that its timer draws, then compare the pixels of the texture's own
// target with those expected. Reading the target tells what was drawn into the texture, while
// snapshot() tells what the viewer sees.
class RenderTextureTest : public apitest::PictureTest {
protected:
    std::shared_ptr<Sprite> square(const std::string& id, engine::Color4B c, int side, double x, double y,
                                   const std::string& parent = "") {
        // The file name holds red, green and side but not blue, so pictures of one size within a
        // test have to differ in red or green. Squares of the same colour and size share a file.
        std::string name =
            "sq_" + std::to_string(c.r) + "_" + std::to_string(c.g) + "_" + std::to_string(side) + ".png";
        png(root_, name, c, side, side);
        auto s = Sprite::create(api(), id, name, std::nullopt, true);
        EXPECT_NE(s, nullptr);
        s->setPosition(x, y);
        api().AttachDisplay(s, parent);
        return s;
    }
    std::shared_ptr<RenderTexture> screenTexture(std::vector<std::string> list) {
        // As wide and high as the screen, so a pixel of the picture has the same coordinates as on
        // screen.
        auto t = RenderTexture::create(api(), "filter", apitest::kW, apitest::kH, std::move(list));
        api().AttachDisplay(t);
        return t;
    }
    static engine::Image picture(const RenderTexture& t) { return t.texture()->target()->readPixels(); }
};

TEST_F(RenderTextureTest, ListedChildOfAnUnlistedParentIsDrawnWhereItStands) {
    auto parent = square("parent", kGreen, 100, 300, 300);
    parent->setScale(2, 2);
    auto child = square("child", kRed, 20, 10, 10, "parent");  // at (320, 320), 40 wide
    auto t = screenTexture({"child"});
    frames(1);
    auto img = picture(*t);
    // The child's offset is scaled with the parent: 300 + 10 * 2 = 320. Its side is 20 * 2 = 40,
    // so it covers 300 to 340.
    EXPECT_TRUE(near(at(img, 320, 320), kRed));
    // Without the parent's scale the child would end at 330, so red at 337 shows that the scale of
    // an unlisted parent still counts.
    EXPECT_TRUE(near(at(img, 337, 337), kRed));
    EXPECT_TRUE(near(at(img, 250, 250), kClear));  // the parent is not drawn into it
    EXPECT_TRUE(near(at(img, 343, 320), kClear));

    // On screen the child is seen only through the texture; the parent is as it was.
    EXPECT_FALSE(child->node->isVisible());
    EXPECT_TRUE(parent->node->isVisible());
    EXPECT_TRUE(parent->visible);
    // With the texture hidden, the place of the child shows the parent's green, which proves that
    // the child no longer draws itself on screen.
    t->setVisible(false);
    auto screen = snapshot();
    EXPECT_TRUE(near(at(screen, 320, 320), kGreen));
    EXPECT_TRUE(near(at(screen, 250, 250), kGreen));
}

TEST_F(RenderTextureTest, ListedNodeBringsItsWholeSubtreeAndOnlyThat) {
    auto parent = square("parent", kGreen, 100, 300, 300);
    square("child", kRed, 20, 0, 0, "parent");     // registered, not listed
    auto loose = square("", kBlue, 20, 600, 300);  // on screen, in no registry
    square("other", kBlue, 20, 700, 300);
    auto t = screenTexture({"parent"});
    frames(1);
    auto img = picture(*t);
    EXPECT_TRUE(near(at(img, 260, 260), kGreen));
    // A child at (0, 0) is centred on its parent, so this red comes from the unlisted child, drawn
    // over the green.
    EXPECT_TRUE(near(at(img, 300, 300), kRed));
    EXPECT_TRUE(near(at(img, 600, 300), kClear));
    EXPECT_TRUE(near(at(img, 700, 300), kClear));
    EXPECT_TRUE(loose->node->isVisible());
}

TEST_F(RenderTextureTest, UnlistedNodesKeepTheirVisibilityUntouched) {
    auto shown = square("shown", kBlue, 20, 100, 100);
    auto hidden = square("hidden", kBlue, 20, 200, 100);
    hidden->setVisible(false);
    // Shown by the engine (as a blinking action does) while its field says hidden.
    auto blinking = square("blinking", kBlue, 20, 300, 100);
    blinking->setVisible(false);
    // Calling the engine node directly leaves the field alone, so the two now disagree. Restoring
    // visibility from the field after drawing would wrongly hide this node.
    blinking->node->setVisible(true);
    square("listed", kRed, 20, 400, 100);
    auto t = screenTexture({"listed"});
    // More than one frame, so that a visibility changed in one drawing and carried into the next
    // would show.
    frames(3);
    EXPECT_TRUE(shown->visible);
    EXPECT_TRUE(shown->node->isVisible());
    EXPECT_FALSE(hidden->visible);
    EXPECT_FALSE(hidden->node->isVisible());
    EXPECT_FALSE(blinking->visible);
    EXPECT_TRUE(blinking->node->isVisible());
    EXPECT_TRUE(t->visible);
    EXPECT_TRUE(t->node->isVisible());
}

TEST_F(RenderTextureTest, ListedNodesAreDrawnInTheScenesOrderUnderTheirAncestorsClipping) {
    auto holder = kova::Node::create(api(), "holder");  // drawn first (z 0)
    holder->setPosition(0.0, 0.0);
    api().AttachDisplay(holder);
    square("under", kGreen, 40, 300, 300, "holder");
    auto over = square("over", kRed, 40, 320, 300);
    over->setZ(1);
    auto clip = kova::ClippingNode::create(api(), "clip");
    clip->setPosition(600.0, 300.0);
    // The arguments are the centre and the size: the visible part is 20 wide around the clip's
    // position, from 590 to 610 on screen.
    clip->setClippingSize(0, 0, 20, 20);
    api().AttachDisplay(clip);
    square("clipped", kBlue, 60, 0, 0, "clip");
    auto hiddenParent = square("hiddenParent", kGreen, 20, 900, 300);
    hiddenParent->setVisible(false);
    square("underHidden", kRed, 20, 0, 0, "hiddenParent");

    // The over square is listed first on purpose. Drawing in list order would put the green one on
    // top at x = 310, where the two overlap from 300 to 320.
    auto t = screenTexture({"over", "under", "clipped", "underHidden"});  // not the scene's order
    frames(1);
    auto img = picture(*t);
    EXPECT_TRUE(near(at(img, 310, 300), kRed));  // over on top where they overlap
    EXPECT_TRUE(near(at(img, 285, 300), kGreen));
    EXPECT_TRUE(near(at(img, 600, 300), kBlue));
    // The blue square spans 570 to 630, so 595 lies inside both it and the clip, while 615 is
    // inside the square only.
    EXPECT_TRUE(near(at(img, 595, 295), kBlue));
    EXPECT_TRUE(near(at(img, 615, 300), kClear));  // cut off by the unlisted clipping node
    EXPECT_TRUE(near(at(img, 900, 300), kClear));  // its hidden parent hides it, as on screen
}

TEST_F(RenderTextureTest, ExitStopsTheTimerAndShowsTheListedNodesAgain) {
    auto listed = square("listed", kRed, 20, 100, 100);
    // No node has the id "gone". A list may name such ids, and the rest of it is still drawn.
    auto t = screenTexture({"listed", "gone"});
    ASSERT_TRUE(t->timer && t->timer->id);
    EXPECT_EQ(t->timer->userdata, (nlohmann::json{{"uid", "filter"}}));
    EXPECT_EQ(api().FindTimer(*t->timer->id), t->timer);
    EXPECT_TRUE(t->isRenderNode(*listed));
    EXPECT_FALSE(t->isRenderNode(*t));
    frames(2);
    EXPECT_FALSE(listed->visible);
    EXPECT_TRUE(near(at(snapshot(), 100, 100), kRed));  // through the texture

    api().DetachDisplay(t);
    // The local pointer keeps the detached texture alive, so its stopped timer can still be
    // inspected.
    EXPECT_FALSE(t->timer->playing);
    EXPECT_EQ(api().FindTimer(*t->timer->id), nullptr);
    EXPECT_TRUE(listed->visible);
    EXPECT_TRUE(near(at(snapshot(), 100, 100), kRed));  // itself again

    api().DetachDisplay(listed);
    // Being named in the list is not enough: with the node off the display too, the answer is
    // false.
    EXPECT_FALSE(t->isRenderNode(*listed));
}

TEST_F(RenderTextureTest, TimerStopsAtItsNextTickWhenTheIdFindsNothing) {
    auto unattached = RenderTexture::create(api(), "nowhere", 64, 64, {});
    auto other = RenderTexture::create(api(), "renamed", 64, 64, {});
    api().AttachDisplay(other);
    // The timer keeps the id it was created with in its user data, so after the change it looks
    // for "renamed" and finds nothing.
    other->changeId("elsewhere");
    auto impostor = kova::Node::create(api(), "taken");
    auto third = RenderTexture::create(api(), "taken", 64, 64, {});
    api().AttachDisplay(impostor);  // the id finds a node that is no render texture
    // Timers run from creation, before any attaching, so each has to notice by itself that its
    // texture cannot be found.
    for (const auto& t : {unattached, other, third}) EXPECT_TRUE(t->timer->playing);
    frames(1);
    for (const auto& t : {unattached, other, third}) {
        EXPECT_FALSE(t->timer->playing) << t->id;
        EXPECT_EQ(api().FindTimer(*t->timer->id), nullptr) << t->id;
    }
}

TEST_F(RenderTextureTest, RestoredRenderTextureSitsAtItsSavedPosition) {
    auto saved = RenderTexture::create(api(), "filter", 200, 100, {"a", "b"});
    // A new texture is placed at half its size, so its picture starts in the corner. The saved
    // position must replace this default when the record is applied.
    EXPECT_EQ(saved->position(), (std::pair<double, double>{100, 50}));
    saved->setPosition(300.0, 200.0);
    saved->setOpacity(90);
    nlohmann::json record = saved->serialize();
    EXPECT_EQ(record["renderList"], (nlohmann::json{"a", "b"}));
    api().DetachDisplay(saved);

    auto back = std::dynamic_pointer_cast<RenderTexture>(RenderTexture::gen(api(), record));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->id, "filter");
    EXPECT_EQ(back->renderList, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(back->width, 200);
    EXPECT_EQ(back->height, 100);
    EXPECT_EQ(back->opacity, 90);
    EXPECT_EQ(back->position(), (std::pair<double, double>{300, 200}));
    // The engine counts y upwards from the bottom, hence the height minus 200.
    EXPECT_EQ(back->node->position(), (engine::Vec2{300, apitest::kH - 200}));
    EXPECT_EQ(back->texture()->target()->width(), 200);
    ASSERT_TRUE(back->timer && back->timer->playing);
    EXPECT_EQ(back->timer->userdata["uid"], "filter");
}

TEST_F(RenderTextureTest, ARecordSizeNoTextureCanHaveGivesANodeThatDrawsNothing) {
    testing_support::LogCapture log;
    // Neither value is a possible texture size. The fields left out of the record must not stop
    // the node from being made either.
    auto t = RenderTexture::gen(api(), {{"type", "RenderTexture"}, {"id", "huge"}, {"width", 1e12}, {"height", -5}});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(std::static_pointer_cast<RenderTexture>(t)->texture()->target(), nullptr);
    EXPECT_TRUE(log.contains("render target"));
    api().AttachDisplay(t);
    // Nothing is checked after this: the test passes if the timer's ticks and the drawing cope
    // with a null target.
    frames(2);
}

}  // namespace
