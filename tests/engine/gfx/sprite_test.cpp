/*
 * Draws a small three-coloured picture through a sprite anchored at its corner and reads single
 * pixels back, which shows both where the picture lands and which way up it is.
 */
#include "GfxFixture.h"

#include "engine/Sprite.h"
#include "engine/Texture.h"

using namespace engine;
using namespace gfxtest;

namespace {

// 20x10 picture: left half red, right half green; the top row blue.
Image halves() {
    Image img{20, 10, {}};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 20; ++x) {
            Color4B c = y == 0 ? Color4B{0, 0, 255, 255} : x < 10 ? Color4B{255, 0, 0, 255} : Color4B{0, 255, 0, 255};
            img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    return img;
}

}  // namespace

TEST_F(GfxTest, SpriteAnchorPlacesPicture) {
    auto s = Sprite::createWithTexture(Texture::fromImage(halves()));
    s->setAnchorPoint({0, 0});
    s->setPosition(100, 50);
    scene_->addChild(s);
    EXPECT_TRUE(near(pixelAt(105, 55), {255, 0, 0, 255}));
    EXPECT_TRUE(near(readBack(115, 55), {0, 255, 0, 255}));
    // The sprite covers y 50 to 60 and picture row 0 is drawn uppermost, so blue appears at 59.
    EXPECT_TRUE(near(readBack(105, 59), {0, 0, 255, 255}));
    EXPECT_TRUE(near(readBack(99, 55), {0, 0, 0, 255}));
}
