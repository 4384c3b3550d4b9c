/*
 * Breaks text into lines and gives each glyph a position, with y counted up from the bottom of the
 * block. The first pass feeds characters to a LineBuilder, which tracks the pen and the latest
 * place to break, and splits the line when a glyph would pass maxWidth. The second pass stacks the
 * lines and finds the widest. Alignment comes last, because it needs the final width.
 */
#include "engine/text/TextLayout.h"

#include <algorithm>

#include "base/Utf8.h"

namespace engine {

namespace {

bool isSpace(char32_t code) { return code == U' ' || code == U'\t' || code == 0x3000 || code == 0xA0; }

struct LineBuilder {
    std::vector<PlacedGlyph> line;
    std::size_t breakAt = 0;  // the next line may start at this glyph; 0: no break seen
    float pen = 0;

    // Right edge of the last glyph that is not a space, so trailing spaces do not count: advances
    // 10, 10 and a space of 5 give 20, while pen is 25.
    float inkWidth(std::size_t count) const {
        float width = 0;
        for (std::size_t i = 0; i < count; ++i) {
            if (!isSpace(line[i].code)) width = line[i].x + line[i].advance;
        }
        return width;
    }

    void append(PlacedGlyph glyph) {
        glyph.x = pen;
        pen += glyph.advance;
        line.push_back(glyph);
    }

    // Moves the glyphs from `start` into a new line; returns the glyphs of the finished one.
    std::vector<PlacedGlyph> split(std::size_t start) {
        std::vector<PlacedGlyph> done(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(start));
        std::vector<PlacedGlyph> rest(line.begin() + static_cast<std::ptrdiff_t>(start), line.end());
        // The moved glyphs start again at x 0, so append() recomputes their positions.
        line.clear();
        pen = 0;
        breakAt = 0;
        std::size_t skip = 0;
        while (skip < rest.size() && isSpace(rest[skip].code)) ++skip;
        for (std::size_t i = skip; i < rest.size(); ++i) {
            if (breaksAnywhere(rest[i].code) && !line.empty()) breakAt = line.size();
            append(rest[i]);
            if (breaksAnywhere(rest[i].code) || isSpace(rest[i].code)) breakAt = line.size();
        }
        return done;
    }
};

}  // namespace

// Hangul, kana, CJK ideographs and fullwidth forms: a line may break before or after them without
// a space.
bool breaksAnywhere(char32_t code) {
    return (code >= 0x1100 && code <= 0x11FF) || (code >= 0x2E80 && code <= 0x9FFF) ||
           (code >= 0xA960 && code <= 0xA97F) || (code >= 0xAC00 && code <= 0xD7FF) ||
           (code >= 0xF900 && code <= 0xFAFF) || (code >= 0xFF00 && code <= 0xFFEF) ||
           (code >= 0x20000 && code <= 0x3FFFF);
}

TextLayout layoutText(Font& font, std::string_view text, const TextLayoutOptions& options) {
    TextLayout layout;
    layout.metrics = font.metrics(options.size);
    std::vector<std::vector<PlacedGlyph>> lines;
    LineBuilder builder;

    const auto finish = [&](std::vector<PlacedGlyph> glyphs) { lines.push_back(std::move(glyphs)); };
    for (const base::DecodedChar& ch : base::decodeUtf8(text)) {
        if (ch.code == U'\n') {
            finish(std::move(builder.line));
            builder.line.clear();
            builder.pen = 0;
            builder.breakAt = 0;
            continue;
        }
        // Among other control characters this drops the carriage return of a CRLF pair, which then
        // breaks once.
        if (ch.code < 0x20 && ch.code != U'\t') continue;
        PlacedGlyph glyph;
        glyph.code = ch.code;
        glyph.byteOffset = ch.offset;
        glyph.glyph = font.glyphFor(ch.code == U'\t' ? U' ' : ch.code);
        glyph.advance = glyph.glyph.font->advance(glyph.glyph.index, options.size);

        if (isSpace(ch.code)) {
            builder.append(glyph);
            builder.breakAt = builder.line.size();
            continue;
        }
        if (breaksAnywhere(ch.code) && !builder.line.empty()) builder.breakAt = builder.line.size();
        // The line must already hold ink, so a glyph wider than maxWidth gets a line of its own
        // instead of leaving an empty one before it.
        const bool overflows = options.maxWidth > 0 && builder.pen + glyph.advance > options.maxWidth &&
                               builder.inkWidth(builder.line.size()) > 0;
        if (overflows) {
            // With maxWidth 50 and advances of 10, "abc def" overflows at e: the break after the
            // space sends d to the next line at x 0. A word without a usable break is cut at this
            // glyph.
            const bool hasBreak = builder.breakAt > 0 && builder.inkWidth(builder.breakAt) > 0;
            finish(builder.split(hasBreak ? builder.breakAt : builder.line.size()));
        }
        builder.append(glyph);
        if (breaksAnywhere(ch.code)) builder.breakAt = builder.line.size();
    }
    // Empty text yields no lines, while a trailing newline yields an empty last one.
    if (!builder.line.empty() || !lines.empty()) finish(std::move(builder.line));

    const FontMetrics& m = layout.metrics;
    const float count = static_cast<float>(lines.size());
    layout.height = count * m.lineHeight;
    for (const auto& glyphs : lines) {
        LaidLine laid;
        laid.firstGlyph = layout.glyphs.size();
        const LineBuilder measure{glyphs};
        laid.width = measure.inkWidth(glyphs.size());
        layout.width = std::max(layout.width, laid.width);
        // layout.lines.size() is still this line's index, as the line is added below. Two lines of
        // height 20 with ascender 16 get baselines 24 and 4.
        laid.baseline = layout.height - m.ascender - static_cast<float>(layout.lines.size()) * m.lineHeight;
        for (PlacedGlyph glyph : glyphs) {
            glyph.line = static_cast<int>(layout.lines.size());
            glyph.baseline = laid.baseline;
            layout.glyphs.push_back(glyph);
        }
        laid.glyphCount = glyphs.size();
        layout.lines.push_back(laid);
    }
    // In a box, lines align to the full box width, not to the widest line.
    if (options.maxWidth > 0 && !lines.empty()) layout.width = std::max(layout.width, options.maxWidth);

    for (const LaidLine& line : layout.lines) {
        const float room = layout.width - line.width;
        const float shift = options.align == TextAlign::Center ? room / 2 : options.align == TextAlign::Right ? room : 0;
        for (std::size_t i = 0; i < line.glyphCount; ++i) layout.glyphs[line.firstGlyph + i].x += shift;
    }
    return layout;
}

}  // namespace engine
