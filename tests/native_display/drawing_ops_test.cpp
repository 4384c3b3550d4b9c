// Blend reset, drawing carried out at once, giving back holds, and the message box.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/scene/ColorLayer.h"
#include "engine/platform/MessageBox.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/scene/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/GfxFixture.h"
#include "native/NativeMessageBox.h"
#include "native/NativeSprites.h"

using namespace engine;
using gfxtest::near;

namespace {

// Half-transparent red over blue, so every blend function gives a different colour.
std::shared_ptr<Sprite> halfRed() {
    // Alpha 128 is about one half.
    auto img = gfxtest::solid(20, 20, {200, 0, 0, 128});
    return Sprite::createWithTexture(Texture::fromImage(std::move(img)));
}

using DrawingOpsTest = gfxtest::GfxTest;

}  // namespace

TEST_F(DrawingOpsTest, UpdateBlendGivesTheSpriteItsDefaultBlendBack) {
    scene_->addChild(ColorLayer::create({0, 0, 200}, 255, {gfxtest::kW, gfxtest::kH}));
    auto sprite = halfRed();
    sprite->setPosition(50, 50);
    scene_->addChild(sprite);
    Color4B normal = pixelAt(50, 50);
    // Half of the red 200 and half of the blue 200 give about 100 each; the tolerance of 4 takes
    // up rounding.
    EXPECT_TRUE(near(normal, {100, 0, 100, 255}, 4));

    // Adding leaves the full blue of 200, and multiplying by the blue background removes the red,
    // so both differ from the normal result by far more than the 20 checked below.
    for (BlendFunc changed : {BlendFunc{GL_ONE, GL_ONE}, BlendFunc{GL_DST_COLOR, GL_ZERO}}) {
        sprite->setBlendFunc(changed);
        EXPECT_FALSE(near(pixelAt(50, 50), normal, 20)) << "the changed blend function did not draw differently";
        native::updateBlend(*sprite);
        // Checks the stored setting as well as the pixel, since either could be right without the
        // other.
        EXPECT_EQ(sprite->blendFunc(), BlendFunc::normal());
        EXPECT_TRUE(near(pixelAt(50, 50), normal, 1));
    }
}

TEST_F(DrawingOpsTest, ForceRenderDrawsQueuedQuadsIntoARenderTargetAtOnce) {
    auto target = RenderTarget::create(64, 64);
    ASSERT_NE(target, nullptr);
    auto sprite = Sprite::createWithTexture(Texture::fromImage(gfxtest::solid(16, 16, {10, 220, 30, 255})));
    sprite->setPosition(32, 32);
    auto& renderer = director_->renderer();
    // Reads straight from the bound framebuffer without flushing the renderer, so it shows what
    // has really been drawn so far. (32, 32) lies well inside the 16 x 16 sprite centred there.
    auto readCentre = [] {
        uint8_t p[4] = {};
        glReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
        return Color4B{p[0], p[1], p[2], p[3]};
    };

    // White differs from the sprite's green, so the two reads below can tell "still queued" from
    // "drawn".
    target->begin(renderer, {1, 1, 1, 1});
    sprite->visit(renderer, Mat4::identity());
    EXPECT_TRUE(near(readCentre(), {255, 255, 255, 255})) << "the quad was not queued";
    native::forceRender(*director_);
    EXPECT_TRUE(near(readCentre(), {10, 220, 30, 255}));
    target->end(renderer);
    // Reads again after end(), to show that the quad landed in the target itself and not in some
    // other framebuffer.
    auto pixels = target->readPixels();
    const uint8_t* p = pixels.at(32, 32);
    EXPECT_TRUE(near({p[0], p[1], p[2], p[3]}, {10, 220, 30, 255}));
}

TEST(NativeHolds, GivingBackOneHoldKeepsTheNodeWhileItsParentHoldsIt) {
    auto parent = Node::create();
    // The pool and, after addChild, the parent each hold the sprite. The weak pointer adds no hold
    // and only tells whether the sprite still lives.
    std::vector<std::shared_ptr<Sprite>> pool{Sprite::create()};
    std::weak_ptr<Sprite> watch = pool[0];
    parent->addChild(pool[0]);

    native::AUTORELEASE(pool[0]);
    // The caller's own pointer is emptied, so the pool slot cannot be used by mistake after the
    // hold was given back.
    EXPECT_EQ(pool[0], nullptr);
    ASSERT_FALSE(watch.expired());
    EXPECT_EQ(parent->children().size(), 1u);

    parent->removeAllChildren();
    // Once the parent lets go the sprite dies at once, which proves that AUTORELEASE kept no
    // further hold of its own.
    EXPECT_TRUE(watch.expired());
}

TEST(NativeMessageBox, HeadlessPrintsTitleAndText) {
    // The box is made before the capture starts, so the comparison covers the output of the call
    // alone.
    auto box = makeMessageBox(true);
    ::testing::internal::CaptureStdout();
    native::MessageBox(*box, "슬라이더를 로딩할 수 없습니다.", "제목");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[제목] 슬라이더를 로딩할 수 없습니다.\n");
}
