#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/text/Font.h"

namespace engine {

// How a glyph is rasterised: as it is, widened by an outline, blurred (a soft shadow), or widened
// by half the radius and blurred (a glow).
enum class GlyphEffect : std::uint8_t { Plain, Outline, Blur, Glow };

struct GlyphStyle {
    GlyphEffect effect = GlyphEffect::Plain;
    float amount = 0;  // outline width or blur radius in pixels
    bool operator==(const GlyphStyle&) const = default;
};

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool empty() const { return w <= 0 || h <= 0; }
};

// A glyph's place in the atlas. left/top: offset of the bitmap's top-left corner from the pen on
// the baseline, y up; a glyph with no ink (a space) has an empty rect.
struct AtlasGlyph {
    int page = 0;
    PixelRect rect;
    float left = 0;
    float top = 0;
};

// A8 coverage bitmap, rows top to bottom. `dirty` covers what changed since the last upload.
struct AtlasPage {
    int size = 0;
    std::vector<std::uint8_t> pixels;
    PixelRect dirty;
    int shelfY = 0, shelfHeight = 0, cursorX = 0;
};

// Glyphs are rasterised on first use into square pages and kept until the atlas is cleared.
class GlyphAtlas {
public:
    static constexpr int kDefaultPageSize = 1024;
    explicit GlyphAtlas(int pageSize = kDefaultPageSize);

    // Null when the glyph cannot be rasterised (no face, or larger than a page).
    const AtlasGlyph* glyph(GlyphRef ref, float size, GlyphStyle style);

    const std::vector<AtlasPage>& pages() const { return pages_; }
    int pageSize() const { return pageSize_; }
    // Hands out the rectangle to upload and forgets it.
    PixelRect takeDirty(int page);
    // Forgets every glyph; places handed out before are void. Counted, so that users can tell: the
    // text system flushes the renderer before it replaces the page textures.
    void clear();
    std::uint64_t clearCount() const { return clears_; }

private:
    struct Key {
        const Font* font;
        unsigned index;
        int size;
        GlyphStyle style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Bitmap {
        int w = 0, h = 0;
        std::vector<std::uint8_t> pixels;
        float left = 0, top = 0;
    };

    bool rasterise(GlyphRef ref, float size, GlyphStyle style, Bitmap& out);
    bool place(const Bitmap& bitmap, AtlasGlyph& out);

    int pageSize_;
    std::vector<AtlasPage> pages_;
    std::unordered_map<Key, AtlasGlyph, KeyHash> glyphs_;
    std::uint64_t clears_ = 0;
};

}  // namespace engine
