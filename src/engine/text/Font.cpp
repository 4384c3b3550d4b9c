/*
 * Opens a font with FreeType, from memory or from a file, and answers glyph, metrics and advance
 * queries in pixels. Both ways in check the table directory, open the face and pass it through
 * checked before a Font takes ownership of it. The face holds one size at a time, so metrics and
 * advance go through faceAt, which changes it only when needed. The destructor releases the face,
 * so the FreeType library must outlive the fonts.
 */
#include "engine/text/Font.h"

#include "base/Log.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>

namespace engine {

namespace {
constexpr float kMaxSize = 300;

std::uint32_t bigEndian32(const unsigned char* b) {
    // Each byte is widened before the shift; as a plain int, a first byte of 0x80 or more would
    // overflow.
    return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

// A cut file keeps its table directory: every table it lists must lie inside the file. `head` is
// the start of the file (at least its directory), `fileSize` the whole length.
bool tablesInsideFile(const unsigned char* head, std::size_t headSize, std::uint64_t fileSize) {
    if (headSize < 12) return true;
    const std::uint32_t version = bigEndian32(head);
    if (version != 0x00010000 && version != 0x4F54544F && version != 0x74727565) return true;  // FreeType judges
    // A big-endian count: bytes 00 0C mean 12 tables, so the directory takes 12 + 12 * 16 = 204
    // bytes.
    const std::size_t tables = (std::size_t{head[4]} << 8) | head[5];
    if (12 + tables * 16 > headSize) return false;
    for (std::size_t i = 0; i < tables; ++i) {
        const unsigned char* record = head + 12 + i * 16;
        // Added in 64 bits, because offset 0xFFFFFFF0 plus length 0x20 would wrap to 0x10 in 32
        // and pass.
        if (std::uint64_t{bigEndian32(record + 8)} + bigEndian32(record + 12) > fileSize) return false;
    }
    return true;
}

// Checks what FreeType takes on trust; owns the face from here on.
FT_Face checked(FT_Error status, FT_Face face, std::string& error) {
    if (status != 0) {
        const char* text = FT_Error_String(status);
        error = text ? text : "not a font file FreeType can read (FreeType error " + std::to_string(status) + ")";
        return nullptr;
    }
    const auto fail = [&](const char* why) -> FT_Face {
        FT_Done_Face(face);
        error = why;
        return nullptr;
    };
    // The character map selected here stays active on the face, and charIndex relies on it later.
    if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face, FT_ENCODING_UNICODE) != 0) {
        return fail("no scalable outlines with a Unicode character map");
    }
    // 16 pixels in 26.6 units; at 72 dpi a point is a pixel. The constructor records the same size
    // in currentSize_, so the two must change together.
    if (FT_Set_Char_Size(face, 0, 16 * 64, 72, 72) != 0) return fail("cannot set a size");
    // FreeType reads tables lazily: a damaged file shows when its first letters are loaded.
    for (char32_t probe : {U'A', U'가', U'0'}) {
        const FT_UInt index = FT_Get_Char_Index(face, probe);
        // Index 0 means the font lacks the letter, which is no damage, so a font without Korean
        // still passes.
        if (index != 0 && FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP) != 0) {
            return fail("damaged glyph data");
        }
    }
    return face;
}

constexpr const char* kCutShort = "the file is cut short or damaged (a table lies past its end)";

}  // namespace

std::unique_ptr<Font> Font::fromBytes(FT_LibraryRec_* library, std::vector<unsigned char> bytes,
                                      std::string path, std::string& error) {
    if (bytes.empty()) {
        error = "empty file";
        return nullptr;
    }
    if (!tablesInsideFile(bytes.data(), bytes.size(), bytes.size())) {
        error = kCutShort;
        return nullptr;
    }
    FT_Face face = nullptr;
    const FT_Error status = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    face = checked(status, face, error);
    if (!face) return nullptr;
    // The face reads from this buffer. Moving the vector hands over the same memory, so the face's
    // pointers stay valid.
    return std::unique_ptr<Font>(new Font(face, std::move(bytes), std::move(path)));
}

std::unique_ptr<Font> Font::fromFile(FT_LibraryRec_* library, const std::string& path, std::string& error) {
    // Opened at the end so that tellg gives the file's length.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot read the file";
        return nullptr;
    }
    const std::uint64_t size = static_cast<std::uint64_t>(in.tellg());
    if (size == 0) {
        error = "empty file";
        return nullptr;
    }
    // Enough for the largest directory a 16-bit count allows, 1048572 bytes; the rest of the file
    // is not read here.
    std::vector<unsigned char> head(static_cast<std::size_t>(std::min<std::uint64_t>(size, 12 + 16 * 0xFFFF)));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
    if (!in || !tablesInsideFile(head.data(), head.size(), size)) {
        error = in ? kCutShort : "cannot read the file";
        return nullptr;
    }
    // FreeType maps the file and reads what it needs, so a large font costs little memory.
    FT_Face face = nullptr;
    const FT_Error status = FT_New_Face(library, path.c_str(), 0, &face);
    face = checked(status, face, error);
    if (!face) return nullptr;
    return std::unique_ptr<Font>(new Font(face, {}, path));
}

Font::Font(FT_FaceRec_* face, std::vector<unsigned char> bytes, std::string path)
    : face_(face), bytes_(std::move(bytes)), path_(std::move(path)), currentSize_(16 * 64) {}

std::unique_ptr<Font> Font::placeholder() { return std::unique_ptr<Font>(new Font(nullptr, {}, {})); }

Font::~Font() {
    if (face_) FT_Done_Face(face_);
}

// Turns pixels into whole 1/64 steps, the unit for both FreeType and the caches. 12.5 gives 800,
// anything below 1 gives 64, and 1000 is cut to 300 and gives 19200.
int Font::sizeKey(float size) {
    if (!(size >= 1)) size = 1;  // also catches NaN
    return static_cast<int>(std::lround(std::min(size, kMaxSize) * 64));
}

FT_FaceRec_* Font::faceAt(float size) {
    const int key = sizeKey(size);
    if (!face_ || key == currentSize_) return face_;
    if (const FT_Error status = FT_Set_Char_Size(face_, 0, key, 72, 72); status != 0) {
        // No key is 0, since the smallest is 64, so the next call is sure to set a size again.
        currentSize_ = 0;  // the face's size is unknown now
        // Only the last refused size is remembered: repeats stay silent, but two refused sizes in
        // turn print each time.
        if (key != failedSize_) {
            const char* text = FT_Error_String(status);
            base::logf("font %s: cannot set the size %.2f px (%s); its letters are not drawn at it\n",
                         path_.c_str(), key / 64.0, text ? text : ("FreeType error " + std::to_string(status)).c_str());
            failedSize_ = key;
        }
        return nullptr;
    }
    currentSize_ = key;
    return face_;
}

unsigned Font::charIndex(char32_t code) const { return face_ ? FT_Get_Char_Index(face_, code) : 0; }

// Tries this font, then its fallback, then a question mark in place of U+FFFD, and last this
// font's glyph 0. The fallback is asked through charIndex, not glyphFor, so its own fallback is
// not followed and two fonts naming each other cannot loop.
GlyphRef Font::glyphFor(char32_t code) {
    if (unsigned index = charIndex(code)) return {this, index};
    if (fallback_ && fallback_ != this) {
        if (unsigned index = fallback_->charIndex(code)) return {fallback_, index};
    }
    if (code == 0xFFFD) return glyphFor(U'?');
    return {this, 0};
}

FontMetrics Font::metrics(float size) {
    FT_Face face = faceAt(size);
    if (!face) {
        const float pixels = sizeKey(size) / 64.0f;
        return {pixels * 0.8f, pixels * -0.2f, pixels};
    }
    const FT_Size_Metrics& m = face->size->metrics;
    return {m.ascender / 64.0f, m.descender / 64.0f, m.height / 64.0f};
}

float Font::advance(unsigned glyphIndex, float size) {
    // Glyph index in the upper half, size key in the lower, so no two pairs share a key.
    const std::uint64_t key = (std::uint64_t{glyphIndex} << 32) | static_cast<std::uint32_t>(sizeKey(size));
    if (auto it = advances_.find(key); it != advances_.end()) return it->second;
    FT_Face face = faceAt(size);
    float value = 0;
    if (face && FT_Load_Glyph(face, glyphIndex, FT_LOAD_DEFAULT) == 0) value = face->glyph->advance.x / 64.0f;
    // A failed load is stored as 0 too, and is not tried again.
    advances_.emplace(key, value);
    return value;
}

}  // namespace engine
