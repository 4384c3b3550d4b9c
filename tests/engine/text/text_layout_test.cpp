#include <gtest/gtest.h>

#include "TextFixture.h"
#include "engine/text/TextLayout.h"
#include "base/Utf8.h"

namespace engine {
namespace {

class Layout : public ::testing::Test {
protected:
    // The letters of each line, as text.
    static std::vector<std::string> lines(const TextLayout& layout) {
        std::vector<std::string> out;
        for (const LaidLine& line : layout.lines) {
            std::string text;
            for (std::size_t i = 0; i < line.glyphCount; ++i) base::appendUtf8(text, layout.glyphs[line.firstGlyph + i].code);
            while (!text.empty() && text.back() == ' ') text.pop_back();
            out.push_back(text);
        }
        return out;
    }
    float width(std::string_view text) { return layoutText(*font_, text, {.size = 20}).width; }

    FontLibrary fonts_;
    Font* font_ = fonts_.font("NanumGothic");
};

TEST_F(Layout, BreaksLines) {
    const float korean = width("가");
    const float word = width("word");
    const float space = width("a b") - width("ab");
    ASSERT_GT(korean, 0);
    ASSERT_GT(space, 0);
    const struct {
        std::string text;
        float maxWidth;
        std::vector<std::string> expected;
    } cases[] = {
        {"", 0, {}},
        {"abc", 0, {"abc"}},
        {"a\nb", 0, {"a", "b"}},
        {"a\n", 0, {"a", ""}},
        {"\n\n", 0, {"", "", ""}},
        {"a\r\nb", 0, {"a", "b"}},
        // Korean wraps between any two syllables.
        {"가나다라마", korean * 2.5f, {"가나", "다라", "마"}},
        {"가나다라", korean * 4, {"가나다라"}},
        // Latin wraps at spaces and drops the spaces that start a line.
        {"word word word", word * 2.5f, {"word word", "word"}},
        {"word   word", word * 1.5f, {"word", "word"}},
        // A word longer than the line is cut between letters.
        {"wordwordword", word * 1.2f, {"word", "word", "word"}},
        // Mixed: Korean after a Latin word may start the next line.
        {"word가나", word + korean * 0.5f, {"word", "가나"}},
        // A width below one letter still puts one letter on each line.
        {"가나", 1, {"가", "나"}},
        {"가나\n다라마", korean * 2.2f, {"가나", "다라", "마"}},
    };
    for (const auto& c : cases) {
        const TextLayout layout = layoutText(*font_, c.text, {.size = 20, .maxWidth = c.maxWidth});
        EXPECT_EQ(lines(layout), c.expected) << "'" << c.text << "' at " << c.maxWidth;
        if (c.maxWidth > 0) {
            for (const LaidLine& line : layout.lines) {
                if (line.glyphCount > 1) {
                    EXPECT_LE(line.width, c.maxWidth) << c.text;
                }
            }
        }
    }
}

TEST_F(Layout, MeasuresTheBox) {
    const FontMetrics m = font_->metrics(20);
    ASSERT_GT(m.lineHeight, 0);
    const TextLayout one = layoutText(*font_, "가나", {.size = 20});
    EXPECT_FLOAT_EQ(one.height, m.lineHeight);
    EXPECT_FLOAT_EQ(one.width, 2 * width("가"));
    EXPECT_FLOAT_EQ(one.glyphs[0].baseline, m.lineHeight - m.ascender);

    const TextLayout three = layoutText(*font_, "가\n나\n다", {.size = 20});
    EXPECT_FLOAT_EQ(three.height, 3 * m.lineHeight);
    // y grows upward: the first line is on top.
    EXPECT_FLOAT_EQ(three.glyphs[0].baseline - three.glyphs[1].baseline, m.lineHeight);
    EXPECT_FLOAT_EQ(three.glyphs[2].baseline, m.lineHeight - m.ascender);

    EXPECT_EQ(layoutText(*font_, "", {.size = 20}).height, 0);
    // A wrap width is the box's width.
    EXPECT_FLOAT_EQ(layoutText(*font_, "가", {.size = 20, .maxWidth = 300}).width, 300);
}

TEST_F(Layout, AlignsLinesInTheBox) {
    const float wide = width("가나다라");
    const float narrow = width("가");
    const struct {
        TextAlign align;
        float shift;
    } cases[] = {{TextAlign::Left, 0}, {TextAlign::Center, (wide - narrow) / 2}, {TextAlign::Right, wide - narrow}};
    for (const auto& c : cases) {
        const TextLayout layout = layoutText(*font_, "가나다라\n가", {.size = 20, .align = c.align});
        EXPECT_FLOAT_EQ(layout.glyphs[0].x, 0);
        EXPECT_FLOAT_EQ(layout.glyphs[4].x, c.shift);
    }
}

TEST_F(Layout, KeepsSourceOffsetsAndSurvivesBadBytes) {
    const std::string text = "가\xFF" "b\xEA\xB0";
    const TextLayout layout = layoutText(*font_, text, {.size = 20});
    ASSERT_EQ(layout.glyphs.size(), 5u);
    const std::size_t offsets[] = {0, 3, 4, 5, 6};
    for (std::size_t i = 0; i < 5; ++i) EXPECT_EQ(layout.glyphs[i].byteOffset, offsets[i]);
    EXPECT_EQ(layout.glyphs[1].code, base::kReplacementChar);
    // The replacement shows something, never the empty glyph.
    EXPECT_NE(layout.glyphs[1].glyph.index, 0u);
    EXPECT_GT(layout.glyphs[1].advance, 0);
    for (std::size_t i = 1; i < 5; ++i) EXPECT_GT(layout.glyphs[i].x, layout.glyphs[i - 1].x);
}

}  // namespace
}  // namespace engine
