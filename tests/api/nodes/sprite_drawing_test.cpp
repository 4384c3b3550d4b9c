// What sprites put on screen: anchors, parents, flips, colour and blend modes, read back as pixels.
#include "PictureFixture.h"

#include "api/nodes/ColorLayer.h"
#include "api/nodes/Sprite.h"

namespace {

using apitest::kBlack;
using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::near;
using kova::Sprite;

// Draws sprites and reads single pixels back, in logical coordinates where y grows downward. The
// helpers write a picture to the package folder and create the sprite at once, so a snapshot can
// follow attaching without waiting for a load. The tests that loop over cases reuse one id and
// detach the sprite at the end of each round, which keeps one case's picture out of the next.
// Expected colours come from the position arithmetic or, for blending, from a formula computed
// beside the drawing.
class SpriteDrawing : public apitest::PictureTest {
protected:
    // A 40 x 20 picture in quarters: red top-left, green top-right, blue bottom-left, yellow bottom-right.
    std::shared_ptr<Sprite> quarters(const std::string& id) {
        // Each quarter is 20 x 10 and has its own colour, so one corner pixel tells which way the
        // picture is turned.
        apitest::writePng(root_, "quarters.png", apitest::painted(40, 20, [](int x, int y) {
                              return y < 10 ? (x < 20 ? kRed : kGreen) : (x < 20 ? kBlue : apitest::kYellow);
                          }));
        auto s = Sprite::create(api(), id, "quarters.png", std::nullopt, true);
        EXPECT_NE(s, nullptr);
        return s;
    }
    std::shared_ptr<Sprite> solidSprite(const std::string& id, engine::Color4B c, int w, int h) {
        // The file is named after the id, so sprites with different ids, such as a parent and its
        // child, do not overwrite each other's picture.
        std::string name = id + ".png";
        png(root_, name, c, w, h);
        auto s = Sprite::create(api(), id, name, std::nullopt, true);
        EXPECT_NE(s, nullptr);
        return s;
    }
};

TEST_F(SpriteDrawing, AnchorPlacesThePictureAroundItsLogicalPosition) {
    struct Case {
        double ax, ay;
        // Anchor y counts from the bottom, so left = 200 - ax * 40 and top = 200 - (1 - ay) * 20.
        // For (1, 0) that gives 160 and 180.
        int left, top;  // logical top-left corner of the 40 x 20 picture set to (200, 200)
    } cases[] = {
        {0.5, 0.5, 180, 190},
        {0, 1, 200, 200},
        {1, 0, 160, 180},
        {0, 0, 200, 180},
    };
    for (const auto& c : cases) {
        auto s = quarters("q");
        s->setAnchorPoint(c.ax, c.ay);
        s->setPosition(200.0, 200.0);
        api().AttachDisplay(s);
        auto img = snapshot();
        // Two points lie just inside opposite corners and two lie just outside the left and top
        // edges, so a shift of a few points is noticed.
        EXPECT_TRUE(near(at(img, c.left + 2, c.top + 2), kRed)) << c.ax << "," << c.ay;
        EXPECT_TRUE(near(at(img, c.left + 37, c.top + 17), apitest::kYellow)) << c.ax << "," << c.ay;
        EXPECT_TRUE(near(at(img, c.left - 2, c.top + 2), kBlack)) << c.ax << "," << c.ay;
        EXPECT_TRUE(near(at(img, c.left + 2, c.top - 2), kBlack)) << c.ax << "," << c.ay;
        // The next round uses the id "q" again, and a sprite left attached would still be drawn
        // around the same position.
        api().DetachDisplay(s);
    }
}

TEST_F(SpriteDrawing, ChildSitsOnItsParentsAnchorPoint) {
    auto parent = solidSprite("parent", kGreen, 100, 50);
    parent->setPosition(300.0, 300.0);
    api().AttachDisplay(parent);
    auto child = solidSprite("child", kRed, 10, 10);
    child->setPosition(10.0, 10.0);  // below and right of the parent's centre
    api().AttachDisplay(child, "parent");
    auto img = snapshot();
    // The child is centred on (310, 310) and covers 305 to 315 both ways, so 306 is red while 303
    // and 316 show the parent.
    EXPECT_TRUE(near(at(img, 310, 310), kRed));
    EXPECT_TRUE(near(at(img, 306, 306), kRed));
    EXPECT_TRUE(near(at(img, 303, 306), kGreen));
    EXPECT_TRUE(near(at(img, 300, 300), kGreen));
    EXPECT_TRUE(near(at(img, 316, 310), kGreen));

    // The parent moves and scales its children with it.
    parent->setPosition(500.0, 300.0);
    EXPECT_TRUE(near(at(snapshot(), 510, 310), kRed));
    parent->setScale(2, 2);
    img = snapshot();
    // Scaling by 2 around (500, 300) turns the child's offset of 10 into 20 and its size into 20.
    // It now covers x 510 to 530 and y 310 to 330, so 528 is red and 507 is the parent's green.
    EXPECT_TRUE(near(at(img, 520, 320), kRed));
    EXPECT_TRUE(near(at(img, 528, 328), kRed));
    EXPECT_TRUE(near(at(img, 507, 307), kGreen));
}

TEST_F(SpriteDrawing, FlipsMirrorThePicture) {
    struct Case {
        const char* what;
        // flippedY goes to setFlippedY, apart from the two flags of setFlip. It mirrors top to
        // bottom just as v does, so either alone brings blue to the top left and both together
        // cancel out.
        bool h, v, flippedY;
        engine::Color4B topLeft, bottomRight;
    } cases[] = {
        {"none", false, false, false, kRed, apitest::kYellow},
        {"horizontal", true, false, false, kGreen, kBlue},
        {"vertical", false, true, false, kBlue, kGreen},
        {"both", true, true, false, apitest::kYellow, kRed},
        {"texture flip", false, false, true, kBlue, kGreen},
        {"texture flip and vertical", false, true, true, kRed, apitest::kYellow},
    };
    for (const auto& c : cases) {
        auto s = quarters("q");
        s->setPosition(200.0, 200.0);
        s->setFlip(c.h, c.v);
        s->setFlippedY(c.flippedY);
        api().AttachDisplay(s);
        auto img = snapshot();
        // The picture covers x 180 to 220 and y 190 to 210, so these points lie 2 inside opposite
        // corners.
        EXPECT_TRUE(near(at(img, 182, 192), c.topLeft)) << c.what;
        EXPECT_TRUE(near(at(img, 218, 208), c.bottomRight)) << c.what;
        // A flip must not show up as a negative scale; the field stays 1 even when mirrored
        // horizontally.
        EXPECT_EQ(s->scaleX, 1) << c.what;
        api().DetachDisplay(s);
    }
}

TEST_F(SpriteDrawing, BlendModesCombineThePictureWithWhatIsBelow) {
    const engine::Color4B below{200, 100, 40, 255}, picture{100, 128, 255, 255};
    auto layer = kova::ColorLayer::create(api(), "below", below.r, below.g, below.b, 255, 400, 400);
    // The 400 high layer reaches up from y 400, so the sprite at (100, 100) lies on it.
    layer->setPosition(0.0, 400.0);
    api().AttachDisplay(layer);
    // Turns a formula on 0 to 1 into one on 0 to 255, rounded and clamped as a colour channel is.
    // For red in "스크린", s 100 and d 200 give 100 * 55 / 255 + 200 = 221.6, so 222.
    auto channel = [](auto f) {
        return [f](int s, int d) {
            return std::clamp(static_cast<int>(std::lround(f(s / 255.0, d / 255.0) * 255)), 0, 255);
        };
    };
    struct Case {
        const char* mode;
        std::function<int(int, int)> mix;  // source and destination channel to the result
    } cases[] = {
        {"더하기", channel([](double s, double d) { return s + d; })},
        {"곱하기", channel([](double s, double d) { return d * s; })},
        {"스크린", channel([](double s, double d) { return s * (1 - d) + d; })},
        {"선광원", channel([](double s, double d) { return s + d * s; })},
        {"기본", channel([](double s, double) { return s; })},
        {"없는이름", channel([](double s, double) { return s; })},
    };
    for (const auto& c : cases) {
        auto s = solidSprite("s", picture, 20, 20);
        s->setPosition(100.0, 100.0);
        api().AttachDisplay(s);
        // Every case starts from a mode other than the default. This way "기본" has to undo
        // something, and an unknown name shows whether it leaves the mode alone.
        s->setBlendMode("더하기");
        s->setBlendMode(c.mode);
        // The field takes the name even when it is unknown, so for that case it disagrees with the
        // mode used for drawing.
        EXPECT_EQ(s->blendMode, c.mode);
        engine::Color4B want{static_cast<uint8_t>(c.mix(picture.r, below.r)),
                             static_cast<uint8_t>(c.mix(picture.g, below.g)),
                             static_cast<uint8_t>(c.mix(picture.b, below.b)), 255};
        // Adding gives 100 + 200 clamped to 255, 128 + 100 = 228, and 255 + 40 clamped to 255.
        // This replaces the table's formula for the unknown name.
        if (std::string(c.mode) == "없는이름") want = {255, 228, 255, 255};  // still "더하기"
        EXPECT_TRUE(near(at(snapshot(), 100, 100), want)) << c.mode;
        api().DetachDisplay(s);
    }
}

TEST_F(SpriteDrawing, ColourTintsThePictureAndCascadesToChildren) {
    auto parent = solidSprite("p", {255, 255, 255, 255}, 60, 60);
    parent->setPosition(200.0, 200.0);
    api().AttachDisplay(parent);
    auto child = solidSprite("c", {255, 255, 255, 255}, 10, 10);
    child->setPosition(25.0, 25.0);
    api().AttachDisplay(child, "p");
    parent->setColor(255, 0, 0);
    auto img = snapshot();
    // The parent covers 170 to 230 both ways and the child 220 to 230. The second point is
    // therefore a pixel of the child, which would be white if the tint stayed on the parent; 240
    // is outside both.
    EXPECT_TRUE(near(at(img, 190, 190), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(img, 225, 225), {255, 0, 0, 255}));
    EXPECT_TRUE(near(at(img, 240, 240), kBlack));
}

}  // namespace
