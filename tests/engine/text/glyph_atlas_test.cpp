/*
 * Checks how the atlas caches, places and reports glyphs. A glyph is asked for by font reference,
 * size and style; the atlas rasterises it on first use, packs it into a page and hands back an
 * entry with its page, rectangle and offsets. The tests read page pixels through those rectangles
 * and use the dirty region to see what has changed since it was last taken.
 */
#include <gtest/gtest.h>

#include "TextFixture.h"
#include "engine/text/GlyphAtlas.h"

namespace engine {
namespace {

// Rectangles are half open, so neighbours that touch do not overlap: one at x 0 with width 10 and
// one at x 10 fail the test 10 < 10.
bool overlap(const PixelRect& a, const PixelRect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// Adds up coverage bytes from 0 to 255, so the result measures how much is covered and is not a
// count of pixels.
int ink(const AtlasPage& page, const PixelRect& r) {
    int sum = 0;
    for (int y = r.y; y < r.y + r.h; ++y) {
        for (int x = r.x; x < r.x + r.w; ++x) sum += page.pixels[static_cast<std::size_t>(y) * page.size + x];
    }
    return sum;
}

TEST(GlyphAtlas, RasterisesOnceAndKeysBySizeAndEffect) {
    FontLibrary fonts;
    Font* font = fonts.font("NanumGothic");
    GlyphAtlas atlas;
    const GlyphRef ga = font->glyphFor(U'가');
    const AtlasGlyph* plain = atlas.glyph(ga, 32, {});
    ASSERT_NE(plain, nullptr);
    // The same pointer means the entry was reused, not rasterised again.
    EXPECT_EQ(atlas.glyph(ga, 32, {}), plain);
    EXPECT_EQ(atlas.glyph(ga, 32, {GlyphEffect::Outline, 0}), plain);  // no width: plain
    const AtlasGlyph* big = atlas.glyph(ga, 64, {});
    const AtlasGlyph* outline = atlas.glyph(ga, 32, {GlyphEffect::Outline, 3});
    const AtlasGlyph* blur = atlas.glyph(ga, 32, {GlyphEffect::Blur, 4});
    ASSERT_TRUE(big && outline && blur);
    // The larger size gets an entry of its own, and the pointers taken earlier are still read
    // after it was added.
    EXPECT_GT(big->rect.w, plain->rect.w);
    // An outline widens the glyph by about its width on each side.
    EXPECT_NEAR(outline->rect.w, plain->rect.w + 6, 2);
    EXPECT_NEAR(outline->left, plain->left - 3, 1);
    EXPECT_NEAR(outline->top, plain->top + 3, 1);
    // A blur of 4 spreads 4 pixels to both sides, so the width grows by at least 8.
    EXPECT_GE(blur->rect.w, plain->rect.w + 8);

    // The space has no ink and takes no room.
    const AtlasGlyph* space = atlas.glyph(font->glyphFor(U' '), 32, {});
    ASSERT_NE(space, nullptr);
    EXPECT_TRUE(space->rect.empty());

    ASSERT_EQ(atlas.pages().size(), 1u);
    const AtlasPage& page = atlas.pages()[0];
    // This asks for as much ink as twenty fully covered pixels.
    EXPECT_GT(ink(page, plain->rect), 255 * 20);
    // Taking the dirty region also resets it, so it is taken once, after all the glyphs are in,
    // and must enclose the four with ink.
    const PixelRect dirty = atlas.takeDirty(0);
    for (const AtlasGlyph* g : {plain, big, outline, blur}) {
        EXPECT_GE(g->rect.x, dirty.x);
        EXPECT_GE(g->rect.y, dirty.y);
        EXPECT_LE(g->rect.x + g->rect.w, dirty.x + dirty.w);
        EXPECT_LE(g->rect.y + g->rect.h, dirty.y + dirty.h);
    }
    EXPECT_TRUE(atlas.takeDirty(0).empty());
    atlas.glyph(font->glyphFor(U'나'), 32, {});
    EXPECT_FALSE(atlas.takeDirty(0).empty());
}

TEST(GlyphAtlas, FillsNewPagesWithoutOverlap) {
    FontLibrary fonts;
    Font* font = fonts.font("NanumGothic");
    // A page of 128 by 128 holds about 25 cells of 24 pixels, so 60 letters need more than one
    // page.
    GlyphAtlas atlas(128);
    std::vector<const AtlasGlyph*> placed;
    for (char32_t c = U'가'; c < U'가' + 60; ++c) placed.push_back(atlas.glyph(font->glyphFor(c), 24, {}));
    ASSERT_GT(atlas.pages().size(), 1u);
    for (std::size_t i = 0; i < placed.size(); ++i) {
        ASSERT_NE(placed[i], nullptr);
        const PixelRect& r = placed[i]->rect;
        EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= 128 && r.y + r.h <= 128);
        EXPECT_GT(ink(atlas.pages()[placed[i]->page], r), 0);
        // Comparing with earlier glyphs alone covers each pair once. Rectangles on different pages
        // may share coordinates, so those pairs are skipped.
        for (std::size_t j = 0; j < i; ++j) {
            if (placed[j]->page == placed[i]->page) {
                EXPECT_FALSE(overlap(placed[j]->rect, r)) << i << " " << j;
            }
        }
    }
    // Larger than a page: refused, not a crash.
    EXPECT_EQ(atlas.glyph(font->glyphFor(U'가'), 200, {}), nullptr);
}

}  // namespace
}  // namespace engine
