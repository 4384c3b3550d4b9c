// Colour layers, sprites, flips, blending, filtering, nine-slice pictures and clipping, drawn for real.
#include "engine/gfx/GfxFixture.h"

#include <algorithm>

#include "engine/gfx/Program.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/ColorLayer.h"
#include "engine/scene/NineSliceSprite.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace gfxtest;

namespace {

const Color4B kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kWhite{255, 255, 255, 255},
    kBlack{0, 0, 0, 255};

// Quadrants red (top-left), green (top-right), blue (bottom-left) and white.
Image quadrants(int w, int h) {
    // Image rows count from the top, while y on screen grows upwards, so the bottom half here has
    // the larger y.
    return paint(w, h, [w, h](int x, int y) {
        bool right = x >= w / 2, bottom = y >= h / 2;
        return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    });
}

}  // namespace

TEST_F(GfxTest, SpriteAnchorPlacesPicture) {
    // Left half red, right half green, the top row blue.
    auto s = Sprite::createWithTexture(
        Texture::fromImage(paint(20, 10, [](int x, int y) { return y == 0 ? kBlue : x < 10 ? kRed : kGreen; })));
    // With this anchor the 20 x 10 picture covers 100..120 by 50..60. Image row 0 is the top one,
    // so the blue line is at y = 59.
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 50);
    scene_->addChild(s);
    EXPECT_TRUE(near(pixelAt(105, 55), kRed));
    EXPECT_TRUE(near(readBack(115, 55), kGreen));
    EXPECT_TRUE(near(readBack(105, 59), kBlue));
    EXPECT_TRUE(near(readBack(99, 55), kBlack));
    s->setAnchorPoint({1, 1});  // now covers 80..100, 40..50
    // Measured from the new left edge at 80, x = 85 is 5 pixels into the red half and x = 95 is 15
    // pixels in, past the middle at 10. The point at 105 was red before the anchor moved.
    EXPECT_TRUE(near(pixelAt(85, 45), kRed));
    EXPECT_TRUE(near(readBack(95, 45), kGreen));
    EXPECT_TRUE(near(readBack(105, 45), kBlack));
}

TEST_F(GfxTest, ColorLayerFillsItsRectangleWhateverItsAnchor) {
    auto layer = ColorLayer::create({255, 0, 0}, 255, {100, 50});
    // If this anchor counted, the layer would cover -40..60 by -30..20. It is ignored, so the
    // layer covers 10..110 by 20..70, and the samples lie just inside and outside those edges.
    layer->setAnchorPoint({0.5f, 1});
    layer->setPosition(10, 20);
    scene_->addChild(layer);
    EXPECT_TRUE(near(pixelAt(11, 21), kRed));
    EXPECT_TRUE(near(readBack(108, 68), kRed));
    EXPECT_TRUE(near(readBack(9, 30), kBlack));
    EXPECT_TRUE(near(readBack(111, 30), kBlack));
    EXPECT_TRUE(near(readBack(50, 71), kBlack));
}

TEST_F(GfxTest, OpacityAndColourCascadeToChildren) {
    auto parent = Node::create();
    auto layer = ColorLayer::create({255, 255, 255}, 255, {40, 40});
    parent->addChild(layer);
    scene_->addChild(parent);
    // The parent draws nothing itself. Its values multiply into the white child, which at 128 of
    // 255 over black gives about 128 in red and blue. The tolerance of 4 leaves room for rounding.
    parent->setOpacity(128);
    parent->setColor({255, 0, 255});
    EXPECT_TRUE(near(pixelAt(20, 20), {128, 0, 128, 255}, 4));
    EXPECT_EQ(layer->displayedOpacity(), 128);
    // Opacity and colour cascade separately: the child is opaque again but keeps the parent's
    // tint.
    parent->setCascadeOpacityEnabled(false);
    EXPECT_TRUE(near(pixelAt(20, 20), {255, 0, 255, 255}, 4));
}

TEST_F(GfxTest, SpriteFlipsMirrorThePicture) {
    struct Case {
        bool flipX, flipY;
        Color4B topLeft, bottomRight;
    };
    const Case cases[] = {
        {false, false, kRed, kWhite},
        {true, false, kGreen, kBlue},
        {false, true, kBlue, kGreen},
        {true, true, kWhite, kRed},
    };
    auto s = Sprite::createWithTexture(Texture::fromImage(quadrants(40, 40)));
    s->setPosition(100, 100);  // centred: covers 80..120
    scene_->addChild(s);
    for (const Case& c : cases) {
        // Both flags are set on every pass, so no case depends on the one before.
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        // (85, 115) lies in the upper left quarter of the sprite and (115, 85) in the lower right,
        // since y grows upwards.
        EXPECT_TRUE(near(pixelAt(85, 115), c.topLeft)) << c.flipX << c.flipY;
        EXPECT_TRUE(near(readBack(115, 85), c.bottomRight)) << c.flipX << c.flipY;
    }
}

TEST_F(GfxTest, NegativeScaleMirrorsAroundTheAnchor) {
    auto s = Sprite::createWithTexture(Texture::fromImage(quadrants(40, 40)));
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 100);
    // The mirror line is x = 100, so picture column = 100 - x. Screen x = 65 shows column 35, in
    // the right half and green; x = 95 shows column 5, red. At y = 135 both are in the top half.
    s->setScaleX(-1);  // now covers 60..100
    scene_->addChild(s);
    EXPECT_TRUE(near(pixelAt(65, 135), kGreen));
    EXPECT_TRUE(near(readBack(95, 135), kRed));
    EXPECT_TRUE(near(readBack(105, 135), kBlack));
}

TEST_F(GfxTest, EachBlendFunctionCombinesKnownColours) {
    // The channels differ from one another so that mixed-up factors show. Some sums pass 255, such
    // as 100 + 200 in red for GL_ONE with GL_ONE, which also tests the clamping.
    const Color4B dst{200, 100, 50, 255}, src{100, 150, 250, 255};
    struct Case {
        GLenum sf, df;
    };
    const Case cases[] = {
        {GL_ONE, GL_ONE},
        {GL_ZERO, GL_ONE_MINUS_SRC_COLOR},
        {GL_ONE_MINUS_DST_COLOR, GL_ONE_MINUS_SRC_COLOR},
        {GL_ZERO, GL_SRC_COLOR},
        {GL_ONE_MINUS_DST_COLOR, GL_ZERO},
        {GL_ONE_MINUS_DST_COLOR, GL_ONE},
        {GL_ONE, GL_SRC_COLOR},
        {GL_ONE, GL_ONE_MINUS_SRC_ALPHA},
    };
    // Works out on the CPU, for one channel in 0..1, the factor GL should use. A new entry in the
    // cases above needs its factor here as well, or it falls through to -1.
    auto factor = [](GLenum f, float s, float d) {
        switch (f) {
        case GL_ONE: return 1.0f;
        case GL_ZERO: return 0.0f;
        case GL_SRC_COLOR: return s;
        case GL_ONE_MINUS_SRC_COLOR: return 1 - s;
        case GL_ONE_MINUS_DST_COLOR: return 1 - d;
        case GL_ONE_MINUS_SRC_ALPHA: return 0.0f;  // the source is opaque
        }
        return -1.0f;
    };
    // Covers the whole screen and is added before the sprite, so the blend has a known colour
    // beneath it.
    scene_->addChild(ColorLayer::create({dst.r, dst.g, dst.b}, 255, {kW, kH}));
    auto sprite = Sprite::createWithTexture(Texture::fromImage(solid(8, 8, src)));
    sprite->setPosition(50, 50);
    scene_->addChild(sprite);
    for (const Case& c : cases) {
        sprite->setBlendFunc({c.sf, c.df});
        Color4B got = pixelAt(50, 50);
        uint8_t want[3];
        const uint8_t s[3] = {src.r, src.g, src.b}, d[3] = {dst.r, dst.g, dst.b};
        for (int i = 0; i < 3; ++i) {
            float sv = s[i] / 255.0f, dv = d[i] / 255.0f;
            // For GL_ONE_MINUS_DST_COLOR with GL_ONE, red is 100 * (55 / 255) + 200 = 221.6, which
            // rounds to 222.
            float v = sv * factor(c.sf, sv, dv) + dv * factor(c.df, sv, dv);
            // GL clamps to 0..1 when it writes to a normalised colour buffer, so the expected
            // value does too. Adding 0.5 makes the cast round to nearest.
            want[i] = static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f);
        }
        // Alpha is set to 255 on both sides because the factors act on it as well, and this test
        // compares colour alone.
        EXPECT_TRUE(near({got.r, got.g, got.b, 255}, {want[0], want[1], want[2], 255})) << c.sf << " " << c.df;
    }
    sprite->resetBlendFunc();
    EXPECT_TRUE(sprite->blendFunc() == BlendFunc::normal());
    // The source is opaque, so normal blending shows it unchanged whatever lies beneath.
    EXPECT_TRUE(near(pixelAt(50, 50), src));
}

TEST_F(GfxTest, NearestFilterKeepsTexelsSharpLinearBlends) {
    // One black pixel and one white, both opaque.
    Image img{2, 1, {0, 0, 0, 255, 255, 255, 255, 255}};
    auto tex = Texture::fromImage(img);
    auto s = Sprite::createWithTexture(tex);
    s->setAnchorPoint({0, 0});
    s->setScale(40, 40);  // 80 x 40, texel edge at x = 40
    scene_->addChild(s);
    tex->setFilter(TextureFilter::Nearest);
    // Scaled by 40, the texel centres are at x = 20 and x = 60. Pixel 36 is left of the edge, so
    // nearest gives black; linear takes (36.5 - 20) / 40 = 41% of white, about 105, well inside
    // the bounds below.
    Color4B sharp = pixelAt(36, 20);
    // The filter belongs to the texture, and changing it acts on a sprite already using that
    // texture.
    tex->setFilter(TextureFilter::Linear);
    Color4B soft = pixelAt(36, 20);
    EXPECT_TRUE(near(sharp, kBlack));
    EXPECT_GT(soft.r, 60);
    EXPECT_LT(soft.r, 200);
}

TEST_F(GfxTest, NineSliceKeepsCornersAndStretchesTheCentre) {
    // A 10-pixel red frame around a green centre.
    auto tex = Texture::fromImage(
        paint(30, 30, [](int x, int y) { return x >= 10 && x < 20 && y >= 10 && y < 20 ? kGreen : kRed; }));
    tex->setFilter(TextureFilter::Nearest);  // the seams exact, to check the geometry
    auto nine = NineSliceSprite::create(tex, {{10, 10}, {10, 10}});
    nine->setAnchorPoint({0, 0});
    // The centre now spans 10..190 by 10..90. Had the whole picture been stretched, the frame
    // would be about 67 wide and 33 high, and the green samples at (15, 50) and (100, 15) would be
    // red.
    nine->setContentSize({200, 100});
    scene_->addChild(nine);
    EXPECT_TRUE(near(pixelAt(5, 5), kRed));
    EXPECT_TRUE(near(readBack(195, 95), kRed));
    EXPECT_TRUE(near(readBack(100, 5), kRed));   // bottom edge: still 10 high
    EXPECT_TRUE(near(readBack(100, 15), kGreen));
    EXPECT_TRUE(near(readBack(15, 50), kGreen));  // left edge: still 10 wide
    EXPECT_TRUE(near(readBack(185, 50), kGreen));
    // The right frame starts at x = 190, so 185 is still centre and 191 is frame.
    EXPECT_TRUE(near(readBack(191, 50), kRed));
}

TEST_F(GfxTest, ClippingShowsChildrenOnlyInsideTheRectangle) {
    auto clip = ClippingNode::create();
    clip->setPosition(100, 50);
    // The rectangle is in the node's own space. Moved by the position, it covers 80..120 by 40..60
    // on screen.
    clip->setClipRect({{-20, -10}, {40, 20}});  // centre (100, 50), 40 x 20
    clip->addChild(ColorLayer::create({0, 0, 255}, 255, {kW, kH}));
    auto layer = ColorLayer::create({0, 0, 255}, 255, {200, 200});
    // Cancels the clip's position, so the layer starts at the screen origin and reaches well past
    // the rectangle. The edges seen below are therefore those of the clip.
    layer->setPosition(-100, -50);
    clip->removeAllChildren();
    clip->addChild(layer);
    scene_->addChild(clip);
    scene_->addChild(ColorLayer::create({255, 0, 0}, 255, {10, 10}));  // after the clip: unclipped
    EXPECT_TRUE(near(pixelAt(100, 50), kBlue));
    EXPECT_TRUE(near(readBack(82, 42), kBlue));
    EXPECT_TRUE(near(readBack(78, 50), kBlack));
    EXPECT_TRUE(near(readBack(100, 62), kBlack));
    // This point is outside the rectangle, so the red square shows only if the clip was lifted
    // after its children were drawn.
    EXPECT_TRUE(near(readBack(5, 5), kRed));

    // A clip inside a clip shows only the overlap, and both unwind.
    auto inner = ClippingNode::create();
    // On screen this is 100..200 by 50..150, which leaves 100..120 by 50..60 in common with the
    // outer clip.
    inner->setClipRect({{0, 0}, {100, 100}});  // in the outer clip's space: x 100.., y 50..
    auto green = ColorLayer::create({0, 255, 0}, 255, {200, 200});
    green->setPosition(-100, -50);
    inner->addChild(green);
    clip->addChild(inner);
    EXPECT_TRUE(near(pixelAt(110, 55), kGreen));
    // This point and (110, 45) are in the outer clip alone, so the blue layer still shows. (125,
    // 55) is in the inner clip alone, so nothing does.
    EXPECT_TRUE(near(readBack(90, 55), kBlue));
    EXPECT_TRUE(near(readBack(110, 45), kBlue));
    EXPECT_TRUE(near(readBack(125, 55), kBlack));
    EXPECT_TRUE(near(readBack(5, 5), kRed));
}

TEST_F(GfxTest, QuadsShareADrawCallUntilTextureBlendOrProgramChanges) {
    auto a = Texture::fromImage(solid(4, 4, kRed)), b = Texture::fromImage(solid(4, 4, kGreen));
    std::vector<std::shared_ptr<Sprite>> sprites;
    for (int i = 0; i < 100; ++i) {
        auto s = Sprite::createWithTexture(a);
        s->setPosition(10 + i * 3.0f, 10 + i);
        scene_->addChild(s);
        sprites.push_back(s);
    }
    auto& r = director_->renderer();
    // Clears the counters, draws one frame and returns its draw calls. The counters stay readable
    // until the next reset, as the quad check below relies on.
    auto calls = [&] {
        r.resetStats();
        draw();
        return r.stats().drawCalls;
    };
    EXPECT_EQ(calls(), 1);
    EXPECT_EQ(r.stats().quads, 100);
    // Drawing order must hold, so sprites 0..49, 50 and 51..99 cannot be joined even though the
    // outer two runs match.
    sprites[50]->setTexture(b);  // a different picture in the middle splits the run in three
    EXPECT_EQ(calls(), 3);
    sprites[50]->setTexture(a);
    // A blend function splits the run in the same way: 0..19, 20 and 21..99.
    sprites[20]->setBlendFunc({GL_ONE, GL_ONE});
    EXPECT_EQ(calls(), 3);
    sprites[20]->resetBlendFunc();
    auto state = std::make_shared<ProgramState>(r.plainProgram());
    // These two are last in drawing order, so the shared state adds one batch after 0..97 and not
    // two.
    sprites[98]->setProgramState(state);
    sprites[99]->setProgramState(state);  // the same state: one batch
    EXPECT_EQ(calls(), 2);
}

TEST_F(GfxTest, CoverageTextureUpdatedInPartsDrawsInTheNodeColour) {
    std::vector<uint8_t> zeros(16 * 16, 0), full(8 * 4, 255);
    // Starts with no coverage at all, so whatever shows must come from the partial update.
    auto atlas = Texture::create(16, 16, TextureFormat::A8, zeros.data());
    atlas->update(8, 0, 8, 4, full.data());  // rows 0..3, columns 8..15
    auto s = Sprite::createWithTexture(atlas);
    s->setAnchorPoint({0, 0});
    // The updated columns 8..15 land on x 32..64 and rows 0..3 on y 48..64. (50, 60) falls in that
    // patch; (10, 60) is in the right rows but not the columns, and (50, 20) the reverse.
    s->setScale(4);  // 64 x 64 at the origin; texture row 0 at the top
    // The texture holds coverage alone, so the colour on screen has to come from the node.
    s->setColor({0, 128, 255});
    scene_->addChild(s);
    EXPECT_TRUE(near(pixelAt(50, 60), {0, 128, 255, 255}));
    EXPECT_TRUE(near(readBack(10, 60), kBlack));
    EXPECT_TRUE(near(readBack(50, 20), kBlack));
}

TEST_F(GfxTest, TextureGlCannotMakeIsPrintedAndDrawsNothing) {
    GLint max = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    ASSERT_GT(max, 0);
    // A green backdrop over the whole screen, so anything the failed texture drew would show
    // against it.
    scene_->addChild(ColorLayer::create({0, 255, 0}, 255, {kW, kH}));
    for (TextureFormat format : {TextureFormat::RGBA8, TextureFormat::A8}) {
        testing::internal::CaptureStderr();
        // One past the largest size GL allows, so the creation must fail on any machine. The
        // result is still an object, with id 0 and width 0.
        auto t = Texture::create(max + 1, 4, format, nullptr);
        const std::string log = testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("cannot make"), std::string::npos) << log;
        EXPECT_EQ(t->id(), 0u);
        EXPECT_EQ(t->width(), 0);
        // An update of a texture that was not made must do nothing. Four bytes are enough for one
        // pixel in either format.
        t->update(0, 0, 1, 1, std::vector<uint8_t>(4, 255).data());

        // As a sprite, and queued straight to the renderer as labels queue their pages.
        auto s = Sprite::createWithTexture(t);
        s->setPosition(kW / 2.0f, kH / 2.0f);
        s->setScaleY(40);
        scene_->addChild(s);
        draw();
        auto& r = director_->renderer();
        // The sprite takes its size from the texture and so could be empty by itself. This quad
        // covers the full screen whatever the texture's size, so the renderer has to turn it away.
        r.submit(Renderer::makeQuad(Mat4::identity(), {{0, 0}, {kW, kH}}, {{0, 0}, {1, 1}}, {255, 255, 255, 255}),
                 {t.get(), BlendFunc::normal(), nullptr});
        // The frame is already drawn, so the submitted quad needs its own flush before the pixels
        // are read.
        r.flush();
        EXPECT_TRUE(near(readBack(kW / 2, kH / 2), kGreen));
        EXPECT_TRUE(near(readBack(10, 10), kGreen));
        // GL keeps an error until it is asked for, so this covers the failed creation, the update
        // and both ways of drawing.
        EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
        // Leaves just the backdrop for the next format.
        s->removeFromParent();
    }
}
