// Font bytes from outside. An input starting with 'P' patches the installed default font (records of
// a 4-byte offset and a byte value) so that the damage reaches deep into real tables; any other input
// is taken as a font file of its own.
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/text/Font.h"
#include "engine/text/FontResolver.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"

namespace {

struct Fixture {
    FT_Library library = nullptr;
    std::vector<unsigned char> base;
    Fixture() {
        FT_Init_FreeType(&library);
        std::ifstream in(engine::FontResolver::defaultFontPath(), std::ios::binary);
        base.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~Fixture() { FT_Done_FreeType(library); }
};

std::vector<unsigned char> fontBytes(const Fixture& fixture, const std::uint8_t* data, std::size_t size) {
    if (size == 0 || data[0] != 'P' || fixture.base.empty()) return {data, data + size};
    std::vector<unsigned char> bytes = fixture.base;
    for (std::size_t i = 1; i + 5 <= size; i += 5) {
        const std::uint32_t at = (std::uint32_t{data[i]} << 24) | (std::uint32_t{data[i + 1]} << 16) |
                                 (std::uint32_t{data[i + 2]} << 8) | data[i + 3];
        bytes[at % bytes.size()] = data[i + 4];
    }
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Fixture fixture;
    std::string error;
    auto font = engine::Font::fromBytes(fixture.library, fontBytes(fixture, data, size), "fuzz", error);
    if (!font) return 0;
    engine::GlyphAtlas atlas(256);
    const engine::TextLayout layout = engine::layoutText(*font, "가나 Ag\xFF", {.size = 18, .maxWidth = 40});
    for (const engine::PlacedGlyph& g : layout.glyphs) {
        for (engine::GlyphStyle style : {engine::GlyphStyle{}, engine::GlyphStyle{engine::GlyphEffect::Outline, 2},
                                         engine::GlyphStyle{engine::GlyphEffect::Glow, 3}}) {
            atlas.glyph(g.glyph, 18, style);
        }
    }
    return 0;
}
