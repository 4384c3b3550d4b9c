// The run-wide file-existence answers: each path is asked of the file system once, and a picture is
// loaded from where that first answer found it.
#include <filesystem>

#include "PictureFixture.h"
#include "api/nodes/Slider.h"
#include "api/nodes/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/Sprite.h"

namespace {

using apitest::kRed;

class FileExistenceTest : public apitest::PictureTest {};

TEST_F(FileExistenceTest, AnswersOnceWithWhereTheFileIs) {
    const std::string full = png(root_, "pic/a.png", kRed, 16, 8);
    kova::FileExistence& exists = api().exists();
    const auto before = exists.probes();
    EXPECT_TRUE(exists("pic/a.png"));
    EXPECT_EQ(std::filesystem::path(exists.where("pic/a.png")), std::filesystem::path(full));
    EXPECT_EQ(exists.where("pic/none.png"), "");
    EXPECT_FALSE(exists("pic/none.png"));
    EXPECT_EQ(exists.probes(), before + 2);
    png(root_, "pic/none.png", kRed);
    std::filesystem::remove(full);
    EXPECT_TRUE(exists("pic/a.png")) << "the first answer holds";
    EXPECT_FALSE(exists("pic/none.png"));
}

TEST_F(FileExistenceTest, APictureIsLoadedFromWhereItsFirstTestFoundIt) {
    const std::string full = png(root_, "pic/a.png", kRed, 16, 8);
    auto first = kova::Sprite::create(api(), "first", std::string("pic/a.png"), std::nullopt, true);
    ASSERT_NE(first, nullptr);
    // The file goes; the run still holds that it exists, and the picture is the one already loaded.
    std::filesystem::remove(full);
    auto second = kova::Sprite::create(api(), "second", std::string("pic/a.png"), std::nullopt, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->sprite()->texture(), first->sprite()->texture());
    second->setSprite("pic/a.png");
    EXPECT_EQ(second->sprite()->texture(), first->sprite()->texture());
}

TEST_F(FileExistenceTest, ASliderIsMadeFromWhereTheFirstTestsFoundItsImages) {
    std::vector<std::string> files;
    for (const char* name : {"ui/track.png", "ui/fill.png", "ui/thumb.png"}) files.push_back(png(root_, name, kRed, 20, 10));
    auto first = kova::Slider::create(api(), "first", "ui/track.png", "ui/fill.png", "ui/thumb.png");
    ASSERT_NE(first, nullptr);
    for (const auto& f : files) std::filesystem::remove(f);
    EXPECT_NE(kova::Slider::create(api(), "second", "ui/track.png", "ui/fill.png", "ui/thumb.png"), nullptr);
}

}  // namespace
