/*
 * Draws glyphs with FreeType, applies outline, blur or glow, and packs the results into square
 * 8-bit pages. glyph looks in the cache first; on a miss, rasterise fills a bitmap and place
 * copies it to the last page, which also grows that page's dirty rectangle. takeDirty hands that
 * rectangle over for upload. Cached entries point into pages by number, so clear drops both
 * together.
 */
#include "engine/text/GlyphAtlas.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

namespace {

constexpr int kPadding = 1;  // keeps linear filtering from bleeding in a neighbour

PixelRect unite(const PixelRect& a, const PixelRect& b) {
    // An empty rectangle must not count, or its corner at 0,0 would stretch the result.
    // {1,1,10,12} with {12,1,8,9} gives {1,1,19,12}.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

// One pass of a running-sum box filter along rows (step 1) or columns (step w).
void boxPass(std::vector<std::uint8_t>& pixels, int w, int h, int radius, bool rows) {
    const int lines = rows ? h : w, length = rows ? w : h;
    const int stride = rows ? 1 : w, lineStep = rows ? w : 1;
    // The line is overwritten in place, but the sum must still subtract original values, hence the
    // copy.
    std::vector<int> source(static_cast<std::size_t>(length));
    for (int line = 0; line < lines; ++line) {
        std::uint8_t* p = pixels.data() + static_cast<std::ptrdiff_t>(line) * lineStep;
        for (int i = 0; i < length; ++i) source[i] = p[i * stride];
        int sum = 0;
        // The first window, centred on pixel 0. Pixels beyond either end count as 0, so ink fades
        // out at the borders.
        for (int i = -radius; i <= radius; ++i) sum += (i >= 0 && i < length) ? source[i] : 0;
        const int span = 2 * radius + 1;
        for (int i = 0; i < length; ++i) {
            // The sum covers at most span pixels, so the average fits a byte. With radius 1, the
            // row 0 90 0 becomes 30 30 30.
            p[i * stride] = static_cast<std::uint8_t>(sum / span);
            const int out = i - radius, in = i + radius + 1;
            if (out >= 0) sum -= source[out];
            if (in < length) sum += source[in];
        }
    }
}

}  // namespace

std::size_t GlyphAtlas::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const void*>()(k.font);
    // Each step depends on the hash so far, so the same values in different fields give different
    // results.
    const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
    mix(k.index);
    mix(static_cast<std::size_t>(k.size));
    mix(static_cast<std::size_t>(k.style.effect));
    mix(std::hash<float>()(k.style.amount));
    return h;
}

GlyphAtlas::GlyphAtlas(int pageSize) : pageSize_(std::max(pageSize, 64)) {}

const AtlasGlyph* GlyphAtlas::glyph(GlyphRef ref, float size, GlyphStyle style) {
    if (!ref.font) return nullptr;
    // Styles that change nothing, including a zero, negative or NaN amount, become one style, so
    // they share a single cached glyph.
    if (style.effect == GlyphEffect::Plain || !(style.amount > 0)) style = {};
    style.amount = std::min(style.amount, 64.0f);
    // Uses the same rounding as faceAt, so sizes that draw alike share an entry.
    const Key key{ref.font, ref.index, Font::sizeKey(size), style};
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;

    Bitmap bitmap;
    if (!rasterise(ref, size, style, bitmap)) return nullptr;
    AtlasGlyph placed{0, {}, bitmap.left, bitmap.top};
    // A glyph without ink, such as a space, takes no room on a page but is still cached with an
    // empty rectangle. Failures are not cached and are tried again on the next call.
    if (bitmap.w > 0 && bitmap.h > 0 && !place(bitmap, placed)) return nullptr;
    return &glyphs_.emplace(key, placed).first->second;
}

bool GlyphAtlas::rasterise(GlyphRef ref, float size, GlyphStyle style, Bitmap& out) {
    FT_Face face = ref.font->faceAt(size);
    if (!face || FT_Load_Glyph(face, ref.index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) return false;
    FT_Glyph glyph = nullptr;
    if (FT_Get_Glyph(face->glyph, &glyph) != 0) return false;

    // A glow is half widening and half softness: amount 4 widens the outline by 2 pixels and
    // leaves a margin of 4 for the blur.
    const float widen = style.effect == GlyphEffect::Outline ? style.amount
                        : style.effect == GlyphEffect::Glow  ? style.amount / 2
                                                             : 0;
    if (widen > 0 && glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
        FT_Stroker stroker = nullptr;
        if (FT_Stroker_New(face->glyph->library, &stroker) == 0) {
            FT_Stroker_Set(stroker, static_cast<FT_Fixed>(widen * 64), FT_STROKER_LINECAP_ROUND,
                           FT_STROKER_LINEJOIN_ROUND, 0);
            // The outer border alone fills the glyph widened by the width: drawn under the glyph.
            FT_Glyph_StrokeBorder(&glyph, stroker, false, true);
            FT_Stroker_Done(stroker);
        }
    }
    // On success the outline glyph is freed and the variable holds the bitmap glyph; on failure
    // the old one is still ours to free.
    if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) != 0) {
        FT_Done_Glyph(glyph);
        return false;
    }
    const auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
    const FT_Bitmap& source = bitmapGlyph->bitmap;
    const bool hasInk = source.width > 0 && source.rows > 0;
    const bool blurred = style.effect == GlyphEffect::Blur || style.effect == GlyphEffect::Glow;
    const int pad = blurred ? static_cast<int>(std::ceil(style.amount)) : 0;
    out.w = static_cast<int>(source.width) + 2 * pad;
    out.h = static_cast<int>(source.rows) + 2 * pad;
    out.left = static_cast<float>(bitmapGlyph->left - pad);
    // FreeType measures top upwards from the baseline, so the margin is added here but subtracted
    // from left.
    out.top = static_cast<float>(bitmapGlyph->top + pad);
    out.pixels.assign(static_cast<std::size_t>(out.w) * out.h, 0);
    for (unsigned row = 0; row < source.rows; ++row) {
        // Rows are copied one by one because pitch, the distance between rows, can differ from the
        // width.
        const unsigned char* line = source.buffer + static_cast<std::ptrdiff_t>(row) * source.pitch;
        // With a margin of 4, a 10x12 glyph gets an 18x20 bitmap and its first pixel lands at 4 *
        // 18 + 4 = 76.
        std::memcpy(out.pixels.data() + (row + pad) * out.w + pad, line, source.width);
    }
    // Only after the copy: source refers to memory that the glyph owns.
    FT_Done_Glyph(glyph);

    if (pad > 0 && hasInk) {
        // Three box passes come close to a Gaussian of the radius.
        const int radius = std::max(1, pad / 3);
        // A margin of 9 gives radius 3, and three passes spread the ink by up to 9 pixels, just
        // filling it.
        for (int pass = 0; pass < 3; ++pass) {
            boxPass(out.pixels, out.w, out.h, radius, true);
            boxPass(out.pixels, out.w, out.h, radius, false);
        }
    }
    // The margin alone would leave a size above 0 and take up page space for nothing.
    if (!hasInk) out.w = out.h = 0;
    return true;
}

bool GlyphAtlas::place(const Bitmap& bitmap, AtlasGlyph& out) {
    const int w = bitmap.w + kPadding, h = bitmap.h + kPadding;
    // Too big even for an empty page, so a new page would not help.
    if (w + kPadding > pageSize_ || h + kPadding > pageSize_) return false;
    // Also moves the cursor: when the row is full, it opens a new shelf below the tallest glyph of
    // the current one.
    const auto fits = [&](AtlasPage& page) {
        if (page.cursorX + w + kPadding > pageSize_) {
            page.shelfY += page.shelfHeight;
            page.shelfHeight = 0;
            page.cursorX = 0;
        }
        return page.shelfY + h + kPadding <= pageSize_;
    };
    // Only the last page is tried; room left on earlier pages is not used again.
    if (pages_.empty() || !fits(pages_.back())) {
        AtlasPage page;
        page.size = pageSize_;
        page.pixels.assign(static_cast<std::size_t>(pageSize_) * pageSize_, 0);
        pages_.push_back(std::move(page));
    }
    AtlasPage& page = pages_.back();
    // On a fresh page a 10x12 glyph lands at 1,1 and moves the cursor to 11, so the next starts at
    // x = 12, one empty pixel further on.
    const int x = page.cursorX + kPadding, y = page.shelfY + kPadding;
    for (int row = 0; row < bitmap.h; ++row) {
        std::memcpy(page.pixels.data() + static_cast<std::size_t>(y + row) * pageSize_ + x,
                    bitmap.pixels.data() + static_cast<std::size_t>(row) * bitmap.w, bitmap.w);
    }
    page.cursorX += w;
    page.shelfHeight = std::max(page.shelfHeight, h);
    out.page = static_cast<int>(pages_.size()) - 1;
    out.rect = {x, y, bitmap.w, bitmap.h};
    page.dirty = unite(page.dirty, out.rect);
    return true;
}

PixelRect GlyphAtlas::takeDirty(int page) {
    if (page < 0 || page >= static_cast<int>(pages_.size())) return {};
    PixelRect rect = pages_[page].dirty;
    // Reading resets the rectangle, so the caller must use the result: those pixels are not
    // reported again.
    pages_[page].dirty = {};
    return rect;
}

// Pointers returned by glyph are invalid after this. The counter changes with each call, so a
// holder can notice.
void GlyphAtlas::clear() {
    pages_.clear();
    glyphs_.clear();
    ++clears_;
}

}  // namespace engine
