/*
 * Turns the bytes of a font file into a FreeType face, then answers which glyph draws a character
 * and how much room it takes at a given size. fromBytes runs its checks before a Font exists; a
 * placeholder has no face, so its metrics come from the size alone and its advances are zero. A
 * face holds one size at a time, so metrics and advance go through faceAt, which switches it when
 * the size differs. glyphFor returns the font with the index, because the glyph may come from the
 * fallback.
 */
#include "engine/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr float kMaxSize = 300;

std::uint32_t bigEndian32(const std::vector<unsigned char>& b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) | (std::uint32_t{b[at + 2]} << 8) | b[at + 3];
}

// A cut file keeps its table directory: every table it lists must lie inside the file.
bool tablesInsideFile(const std::vector<unsigned char>& bytes) {
    // Too short for a header: left to FT_New_Memory_Face, which reports its own error.
    if (bytes.size() < 12) return true;
    const std::uint32_t version = bigEndian32(bytes, 0);
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) return true;  // FreeType judges
    const std::size_t tables = (std::size_t{bytes[4]} << 8) | bytes[5];
    // Twelve header bytes and 16 per table, so ten tables need 172 bytes. This keeps the record
    // reads below in bounds.
    if (12 + tables * 16 > bytes.size()) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const std::size_t record = 12 + i * 16;
        // Summed in 64 bits: offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32 bits and
        // pass.
        const std::uint64_t end = std::uint64_t{bigEndian32(bytes, record + 8)} + bigEndian32(bytes, record + 12);
        if (end > bytes.size()) return false;
    }
    return true;
}
}

std::unique_ptr<Font> Font::fromBytes(FT_LibraryRec_* library, std::vector<unsigned char> bytes,
                                      std::string path, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return nullptr;
    }
    if (!tablesInsideFile(bytes)) {
        error = "the file is cut short or damaged (a table lies past its end)";
        return nullptr;
    }
    FT_Face face = nullptr;
    // FreeType reads from this buffer without copying it, so it must outlive the face. Moving the
    // vector into the Font later keeps the buffer's address.
    FT_Error status = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    if (status != 0) {
        const char* text = FT_Error_String(status);
        error = text ? text : "not a font FreeType can read (error " + std::to_string(status) + ")";
        return nullptr;
    }
    if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        FT_Done_Face(face);
        error = "no scalable outlines with a Unicode character map";
        return nullptr;
    }
    if (FT_Set_Char_Size(face, 0, 16 * 64, 72, 72) != 0) {
        FT_Done_Face(face);
        error = "cannot set a size";
        return nullptr;
    }
    // FreeType reads tables lazily: a cut or damaged file shows when its first letters are loaded.
    for (char32_t probe : {U'A', U'가', U'0'}) {
        const FT_UInt index = FT_Get_Char_Index(face, probe);
        // Index 0 means the font lacks the character, which is no error here.
        if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
            FT_Done_Face(face);
            error = "damaged glyph data";
            return nullptr;
        }
    }
    return std::unique_ptr<Font>(new Font(face, std::move(bytes), std::move(path)));
}

Font::Font(FT_FaceRec_* face, std::vector<unsigned char> bytes, std::string path)
    : face_(face), bytes_(std::move(bytes)), path_(std::move(path)), currentSize_(16 * 64) {}

std::unique_ptr<Font> Font::placeholder() { return std::unique_ptr<Font>(new Font(nullptr, {}, {})); }

Font::~Font() {
    // Runs before bytes_ is destroyed, while the face can still read its data.
    if (face_) FT_Done_Face(face_);
}

int Font::sizeKey(float size) {
    if (!(size >= 1)) size = 1;  // also catches NaN
    // Sizes are kept in 1/64 pixel: 12.5 gives 800, and anything above 300 gives 19200.
    return static_cast<int>(std::lround(std::min(size, kMaxSize) * 64));
}

FT_FaceRec_* Font::faceAt(float size) {
    const int key = sizeKey(size);
    if (face_ && key != currentSize_ && FT_Set_Char_Size(face_, 0, key, 72, 72) == 0) currentSize_ = key;
    return face_;
}

unsigned Font::charIndex(char32_t code) const { return face_ ? FT_Get_Char_Index(face_, code) : 0; }

GlyphRef Font::glyphFor(char32_t code) {
    if (unsigned index = charIndex(code)) return {this, index};
    // Asks the fallback's own map only, so two fonts that name each other cannot loop.
    if (fallback_ && fallback_ != this) {
        if (unsigned index = fallback_->charIndex(code)) return {fallback_, index};
    }
    // A missing replacement character becomes a question mark; the recursion ends there, since '?'
    // is another code.
    if (code == 0xFFFD) return glyphFor(U'?');
    return {this, 0};
}

FontMetrics Font::metrics(float size) {
    if (!face_) {
        const float pixels = sizeKey(size) / 64.0f;
        return {pixels * 0.8f, pixels * -0.2f, pixels};
    }
    const FT_Size_Metrics& m = faceAt(size)->size->metrics;
    return {m.ascender / 64.0f, m.descender / 64.0f, m.height / 64.0f};
}

float Font::advance(unsigned glyphIndex, float size) {
    const std::uint64_t key = (std::uint64_t{glyphIndex} << 32) | static_cast<std::uint32_t>(sizeKey(size));
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    FT_Face face = faceAt(size);
    float value = 0;
    if (face && FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) == 0) value = face->glyph->advance.x / 64.0f;
    // A failed load is stored as 0 too, so it is not tried again for this glyph and size.
    advances_.emplace(key, value);
    return value;
}

}  // namespace engine
