// The slot's picture: written with the slot, and read again by a sprite made after the slot is
// saved over (the slot screens show "save/<n>/screenshot.png").
#include "SlotFixture.h"
#include "api/ScriptPath.h"
#include "api/media/FileExistence.h"
#include "api/nodes/Sprite.h"
#include "engine/Director.h"
#include "engine/gfx/TextureCache.h"
#include "engine/image/Image.h"

namespace {

using commandtest::SlotTest;

TEST_F(SlotTest, ASlotsPictureShownBeforeIsReadAgainOnceTheSlotIsSavedOver) {
    run("saver.hbx");
    auto shown = kova::Sprite::create(api(), "shot", "save/1/screenshot.png", std::nullopt, true);
    ASSERT_NE(shown, nullptr);
    // Pictures of the writable folder are cached under where they were found.
    const std::string file = api().exists().where(*kova::joinInside(api().files().writablePath(), "save/1/screenshot.png", "test"));
    ASSERT_NE(api().director().textures().find(file), nullptr) << file;
    run("saver.hbx");
    EXPECT_EQ(api().director().textures().find(file), nullptr) << "the cached picture of the first save would be shown";
    // The picture in the slot is the screen at the design size.
    std::string error;
    auto img = engine::loadImageFile(slotPath("1", "screenshot.png"), error);
    ASSERT_TRUE(img) << error;
    EXPECT_EQ(img->width, 1280);
    EXPECT_EQ(img->height, 720);
}

}  // namespace
