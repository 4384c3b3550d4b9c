#pragma once
#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/text/Font.h"

namespace engine {

enum class TextAlign { Left, Center, Right };

struct TextLayoutOptions {
    float size = 16;
    float maxWidth = 0;  // 0: lines are not wrapped
    TextAlign align = TextAlign::Left;
};

// One letter as placed: the pen on its baseline, in the text's box (origin bottom-left, y up).
struct PlacedGlyph {
    GlyphRef glyph;
    char32_t code = 0;
    std::size_t byteOffset = 0;  // where the letter starts in the source text
    float x = 0;
    float baseline = 0;
    float advance = 0;
    int line = 0;
};

struct LaidLine {
    std::size_t firstGlyph = 0, glyphCount = 0;
    float width = 0;  // ink advance, without trailing spaces
    float baseline = 0;
};

struct TextLayout {
    std::vector<PlacedGlyph> glyphs;  // source order; spaces at a wrap point end their line
    std::vector<LaidLine> lines;
    float width = 0;   // widest line, or the wrap width when there is one
    float height = 0;  // all lines with their gaps; 0 for an empty text
    FontMetrics metrics;
};

// Lays out UTF-8 text (bad bytes show as U+FFFD). Lines break at "\n" and, with a wrap width,
// after spaces or between any two letters of Korean, Chinese or Japanese; a word wider than the
// line is broken between letters.
TextLayout layoutText(Font& font, std::string_view text, const TextLayoutOptions& options);

bool breaksAnywhere(char32_t code);

}  // namespace engine
