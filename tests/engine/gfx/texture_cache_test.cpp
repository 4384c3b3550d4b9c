// The texture cache's budget for pictures no longer shown: what stays, what goes and in which order.
#include "GfxFixture.h"
#include "LogCapture.h"
#include "TempFolder.h"

#include <string>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureCache.h"
#include "engine/image/PngWriter.h"
#include "engine/scene/Sprite.h"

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

namespace {

// Pictures of 16 x 16 (1 KiB as textures), each of its own colour, written as PNG files.
std::vector<std::string> pictureFiles(testing_support::TempFolder& dir, const std::vector<Color4B>& colours) {
    std::vector<std::string> files;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        files.push_back(dir.path("pre" + std::to_string(i) + ".png"));
        std::string error;
        EXPECT_TRUE(engine::savePngAtLevel(solid(16, 16, colours[i]), files.back(), engine::kPngFastest, error)) << error;
    }
    return files;
}

}  // namespace

TEST_F(GfxTest, PreloadsPastTheBudgetStayUntilFirstShownAndAreDrawnInTheFrameThatShowsThem) {
    testing_support::TempFolder dir;
    const std::vector<Color4B> colours{{255, 0, 0, 255},   {0, 255, 0, 255},   {0, 0, 255, 255},
                                       {255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}};
    const auto files = pictureFiles(dir, colours);
    TextureCache cache(2 * kKiB);
    for (const auto& f : files) cache.preloadFile(f);
    // Unused textures past the budget: they go, the preloads stay.
    cache.add("a", kib());
    cache.add("b", kib());
    cache.add("c", kib());
    EXPECT_EQ(cache.size(), files.size() + 2);
    for (std::size_t i = 0; i < files.size(); ++i) {
        // Each shown after the one before has gone unused again, so the budget is passed at every step.
        auto shown = Sprite::createFromFile(cache, files[i]);
        ASSERT_FALSE(shown->empty()) << i;
        shown->setPosition({50, 50});
        scene_->addChild(shown);
        const Color4B c = pixelAt(50, 50);
        EXPECT_EQ((std::vector<int>{c.r, c.g, c.b}), (std::vector<int>{colours[i].r, colours[i].g, colours[i].b})) << i;
        scene_->removeChild(shown.get());
        cache.add("after" + std::to_string(i), kib());
    }
    // Once shown, a preload counts against the budget like any other picture.
    cache.add("last", kib());
    EXPECT_LE(cache.unusedBytes(), 2 * kKiB);
    EXPECT_LE(cache.size(), 2u);
}

TEST_F(GfxTest, MemoryCleanupDropsPreloadsWhetherDecodedOrNotAndAFailedOneIsToldOnce) {
    testing_support::TempFolder dir;
    const auto files = pictureFiles(dir, {{10, 20, 30, 255}, {40, 50, 60, 255}});
    TextureCache cache;
    cache.preloadFile(files[0]);
    cache.preloadFile(files[1]);
    ASSERT_NE(cache.find(files[0]), nullptr);  // decoded and made; the other may be on its way still
    cache.removeUnused();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.find(files[1]), nullptr);
    EXPECT_NE(cache.get(files[1]), nullptr) << "a dropped preload is loaded again by a later show";

    const std::string broken = dir.path("broken.png");
    dir.write("broken.png", "no picture");
    testing_support::LogCapture log;
    cache.preloadFile(broken);
    EXPECT_EQ(cache.get(broken), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("broken.png cannot be loaded"), std::string::npos) << log.lines()[0];
    EXPECT_EQ(cache.size(), 1u) << "the failed preload leaves no entry";

    // A picture found nowhere is dropped without a word.
    cache.preload("nowhere", [] { return DecodedImage{}; });
    EXPECT_EQ(cache.find("nowhere"), nullptr);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(GfxTest, APreloadOfAPictureCachedAlreadyKeepsItFromTheBudgetWithoutAnotherDecode) {
    TextureCache cache(kKiB);
    std::weak_ptr<Texture> kept = cache.add("kept", kib());
    int decodes = 0;
    cache.preload("kept", [&decodes] {
        ++decodes;
        return DecodedImage{};
    });
    cache.add("x", kib());
    cache.add("y", kib());
    EXPECT_FALSE(kept.expired());
    EXPECT_EQ(cache.find("kept"), kept.lock());
    EXPECT_EQ(decodes, 0);
    cache.add("z", kib());  // shown once, it is in the budget again and goes like any other
    EXPECT_TRUE(kept.expired());
}
