#pragma once
// Writes lines of text into pictures with FreeType, for the names on placeholder pictures.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/image/Image.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace placeholders {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

class NameWriter {
public:
    // Nothing, with the reason, when FreeType cannot read the font file.
    static std::unique_ptr<NameWriter> open(const std::string& fontPath, std::string& error);
    ~NameWriter();
    NameWriter(const NameWriter&) = delete;
    NameWriter& operator=(const NameWriter&) = delete;

    // Width in pixels of the UTF-8 text at a pixel size.
    int width(std::string_view text, int pixelSize);
    // Draws the text with its top-left corner near (x, top), blending the glyphs' coverage.
    void draw(engine::Image& image, std::string_view text, int pixelSize, int x, int top, Rgb colour);

private:
    NameWriter(FT_LibraryRec_* library, FT_FaceRec_* face) : library_(library), face_(face) {}
    FT_LibraryRec_* library_;
    FT_FaceRec_* face_;
};

// The font the names are written in when none is given: Nanum Gothic of fonts-nanum.
std::string defaultNameFont();

}  // namespace placeholders
