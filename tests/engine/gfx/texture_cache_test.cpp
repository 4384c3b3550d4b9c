// The texture cache's budget for pictures no longer shown: what stays, what goes and in which order.
#include "GfxFixture.h"
#include "TempFolder.h"

#include <string>
#include <vector>

#include "engine/gfx/PngWriter.h"
#include "engine/gfx/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureCache.h"

using namespace engine;
using namespace gfxtest;

namespace {

// 16 x 16 RGBA: 1 KiB of pixels.
constexpr std::size_t kKiB = 1024;
std::shared_ptr<Texture> kib() { return Texture::create(16, 16, TextureFormat::RGBA8, nullptr); }

std::vector<std::string> cached(TextureCache& cache, const std::vector<std::string>& names) {
    std::vector<std::string> in;
    for (const auto& n : names)
        if (cache.find(n)) in.push_back(n);
    return in;
}

}  // namespace

TEST_F(GfxTest, UnusedTexturesPastTheBudgetGoLongestUnusedFirst) {
    TextureCache cache(2 * kKiB);
    ASSERT_EQ(kib()->bytes(), kKiB);
    auto shown = cache.add("shown", kib());
    cache.add("a", kib());
    cache.add("b", kib());
    EXPECT_EQ(cache.unusedBytes(), 2 * kKiB);
    cache.add("c", kib());  // a, unused longest, makes room
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.find("a"), nullptr);
    EXPECT_NE(cache.find("shown"), nullptr) << "a texture in use is never dropped";

    // A find counts as a use: b, looked up, outlives c.
    cache.find("b");
    cache.add("d", kib());
    EXPECT_EQ(cached(cache, {"shown", "b", "c", "d"}), (std::vector<std::string>{"shown", "b", "d"}));

}

TEST_F(GfxTest, ATextureReleasedCountsAsUsedUntilTheLastCachingThatSawItInUse) {
    TextureCache cache(3 * kKiB);
    auto held = cache.add("held", kib());
    cache.add("x", kib());
    cache.add("y", kib());
    held.reset();
    cache.add("z", kib());  // x goes: held was in use when y came
    EXPECT_EQ(cached(cache, {"held", "x", "y", "z"}), (std::vector<std::string>{"held", "y", "z"}));
    EXPECT_EQ(cache.unusedBytes(), 3 * kKiB);
    cache.removeUnused();
    EXPECT_EQ(cache.size(), 0u);
}

TEST_F(GfxTest, TheTextureJustCachedStaysEvenAlonePastTheBudget) {
    TextureCache cache(kKiB / 2);
    EXPECT_NE(cache.add("big", kib()), nullptr);
    EXPECT_NE(cache.find("big"), nullptr);
    cache.add("next", kib());
    EXPECT_EQ(cached(cache, {"big", "next"}), (std::vector<std::string>{"next"}));

    // An entry already there wins and is no new entry: nothing is dropped for it.
    auto again = cache.add("next", kib());
    EXPECT_EQ(again, cache.find("next"));
    EXPECT_EQ(cache.size(), 1u);
}

TEST_F(GfxTest, PicturesShownAgainWithinTheBudgetShareTheirTextureAndDroppedOnesLoadAgain) {
    testing_support::TempFolder dir;
    std::vector<std::string> files;
    for (int i = 0; i < 4; ++i) {
        files.push_back(dir.path("p" + std::to_string(i) + ".png"));
        ASSERT_TRUE([&] {
            std::string error;
            return engine::savePngAtLevel(solid(16, 16, {static_cast<uint8_t>(60 * i), 0, 0, 255}), files.back(), engine::kPngFastest, error);
        }());
    }
    TextureCache cache(2 * kKiB);
    auto first = Sprite::createFromFile(cache, files[0]);
    std::weak_ptr<Texture> firstTexture = first->texture();
    first.reset();
    auto second = Sprite::createFromFile(cache, files[0]);
    EXPECT_EQ(second->texture(), firstTexture.lock()) << "a picture shown again within the budget is not uploaded again";
    second.reset();

    for (int i = 1; i < 4; ++i) Sprite::createFromFile(cache, files[static_cast<std::size_t>(i)]);
    EXPECT_TRUE(firstTexture.expired()) << "the texture unused longest is freed once the budget is passed";
    auto back = Sprite::createFromFile(cache, files[0]);
    ASSERT_FALSE(back->empty());
    EXPECT_EQ(back->contentSize(), (Size{16, 16}));
    EXPECT_LE(cache.unusedBytes(), 2 * kKiB);
}
