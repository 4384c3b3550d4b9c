#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace engine {

class Font;

struct FontMetrics {
    float ascender = 0;    // baseline to the top of the line, in pixels
    float descender = 0;   // baseline to the bottom of the line (negative)
    float lineHeight = 0;  // baseline to baseline
};

// A glyph in the font that has it: the font asked for, or its fallback for letters it lacks.
struct GlyphRef {
    Font* font = nullptr;
    unsigned index = 0;
};

// One loaded TrueType face. Sizes are pixels (26.6 fixed point inside); every call sets the size it needs.
class Font {
public:
    // Takes the file's bytes; nullptr and an error text when FreeType cannot use them.
    static std::unique_ptr<Font> fromBytes(FT_LibraryRec_* library, std::vector<unsigned char> bytes,
                                           std::string path, std::string& error);
    // Reads the file as needed; nullptr and an error text when it is no usable font.
    static std::unique_ptr<Font> fromFile(FT_LibraryRec_* library, const std::string& path, std::string& error);
    // A font with no face: no letters, line metrics from the size alone.
    static std::unique_ptr<Font> placeholder();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    const std::string& path() const { return path_; }
    void setFallback(Font* fallback) { fallback_ = fallback; }

    GlyphRef glyphFor(char32_t code);
    FontMetrics metrics(float size);
    float advance(unsigned glyphIndex, float size);

    // The face at the given size, for rasterising; null for the placeholder and for a size FreeType
    // refuses (printed once; metrics then come from the size alone, as for the placeholder).
    FT_FaceRec_* faceAt(float size);

    static int sizeKey(float size);

private:
    Font(FT_FaceRec_* face, std::vector<unsigned char> bytes, std::string path);
    unsigned charIndex(char32_t code) const;

    FT_FaceRec_* face_;
    std::vector<unsigned char> bytes_;  // a face made from memory reads from here
    std::string path_;
    Font* fallback_ = nullptr;
    int currentSize_ = 0;
    int failedSize_ = 0;
    std::unordered_map<std::uint64_t, float> advances_;
};

}  // namespace engine
