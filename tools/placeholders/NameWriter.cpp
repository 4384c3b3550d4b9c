/*
 * Measures and draws UTF-8 text in RGBA images through one FreeType face. The open function starts
 * the library, loads the face and hands both to the new object, whose destructor releases them.
 * Both width and draw set the pixel size on that shared face themselves, so neither depends on a
 * size left by an earlier call. They step through the same advances, which lets a caller measure a
 * line first and then place it by its right edge. A character that fails to load adds no width and
 * draws nothing.
 */
#include "placeholders/NameWriter.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include "base/Utf8.h"
#include "engine/text/FontResolver.h"

namespace placeholders {

std::unique_ptr<NameWriter> NameWriter::open(const std::string& fontPath, std::string& error) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) {
        error = "FreeType does not start";
        return nullptr;
    }
    FT_Face face = nullptr;
    if (FT_New_Face(library, fontPath.c_str(), 0, &face) != 0) {
        // No NameWriter exists yet to release the library, so it is released here.
        FT_Done_FreeType(library);
        error = fontPath + ": not a font FreeType can read";
        return nullptr;
    }
    return std::unique_ptr<NameWriter>(new NameWriter(library, face));
}

NameWriter::~NameWriter() {
    // The face goes first, because FT_Done_FreeType also destroys the faces that still belong to
    // the library.
    FT_Done_Face(face_);
    FT_Done_FreeType(library_);
}

int NameWriter::width(std::string_view text, int pixelSize) {
    if (FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0) return 0;
    long advance = 0;
    for (const auto& c : base::decodeUtf8(text))
        if (FT_Load_Char(face_, c.code, FT_LOAD_DEFAULT) == 0) advance += face_->glyph->advance.x;
    // Advances are in 1/64 pixel and are cut to whole pixels only after the sum: two of 544 give
    // 1088 >> 6 = 17, while cutting each first would give 16.
    return static_cast<int>(advance >> 6);
}

void NameWriter::draw(engine::Image& image, std::string_view text, int pixelSize, int x, int top, Rgb colour) {
    if (FT_Set_Pixel_Sizes(face_, 0, pixelSize) != 0) return;
    const int baseline = top + static_cast<int>(face_->size->metrics.ascender >> 6);
    long penX = static_cast<long>(x) << 6;
    for (const auto& c : base::decodeUtf8(text)) {
        if (FT_Load_Char(face_, c.code, FT_LOAD_RENDER) != 0) continue;
        const FT_GlyphSlot g = face_->glyph;
        const FT_Bitmap& bm = g->bitmap;
        const int left = static_cast<int>(penX >> 6) + g->bitmap_left;
        const int rowTop = baseline - g->bitmap_top;
        for (unsigned row = 0; row < bm.rows; ++row) {
            const int py = rowTop + static_cast<int>(row);
            // Rows and columns outside the image are skipped, so text may start or run past an
            // edge.
            if (py < 0 || py >= image.height) continue;
            for (unsigned col = 0; col < bm.width; ++col) {
                const int px = left + static_cast<int>(col);
                if (px < 0 || px >= image.width) continue;
                const unsigned cover = bm.buffer[row * bm.pitch + col];
                std::uint8_t* p = image.pixels.data() + (static_cast<size_t>(py) * image.width + px) * 4;
                // Coverage 0 keeps the old value and 255 replaces it. Ink 250 over 100 at coverage
                // 51 gives (12750 + 20400) / 255 = 130. Alpha is left as it was.
                p[0] = static_cast<std::uint8_t>((colour.r * cover + p[0] * (255 - cover)) / 255);
                p[1] = static_cast<std::uint8_t>((colour.g * cover + p[1] * (255 - cover)) / 255);
                p[2] = static_cast<std::uint8_t>((colour.b * cover + p[2] * (255 - cover)) / 255);
            }
        }
        penX += g->advance.x;
    }
}

std::string defaultNameFont() {
    return std::string(engine::kSystemFontFolder) + "/" + std::string(engine::kDefaultFontFile);
}

}  // namespace placeholders
