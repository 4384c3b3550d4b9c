// The story's talk lines: one plain line each, of the length and characters the text window takes.
#include <gtest/gtest.h>

#include <map>

#include "StoryModule.h"
#include "base/Utf8.h"
#include "engine/text/FontLibrary.h"

namespace {

using gametest::commandOf;
using gametest::literal;
using gametest::storyModule;
using gametest::textArgument;

// Characters of 1 or 3 bytes in UTF-8, as the window splits them; nothing else is a line.
std::string whyNotALine(const std::string& s) {
    size_t chars = 0;
    for (size_t i = 0; i < s.size(); ++chars) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f) return "a control character";
            if (c == '<' || c == '>') return "a '<' or '>'";
            ++i;
        } else if ((c & 0xF0) == 0xE0) {
            if (i + 2 >= s.size()) return "a cut character";
            for (size_t k = 1; k <= 2; ++k)
                if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return "a broken character";
            i += 3;
        } else {
            return "a character that is not 1 or 3 bytes long";
        }
    }
    if (chars < 2 || chars > 121) return std::to_string(chars) + " characters";
    if (s.front() == ' ') return "a blank at the start";
    return {};
}

TEST(StoryLines, TheRuleCatchesWhatTheWindowCannotShow) {
    struct Case {
        std::string text;
        bool line;
    } cases[] = {
        {"눈이었다. 올겨울 들어 처음 보는 눈이었다.", true},
        {"……오랜만이다, 다은아.", true},
        {"아", false},
        {"첫 줄\n둘째 줄", false},
        {"<b>굵게</b>", false},
        {"café", false},                      // two-byte é
        {"별\xF0\x9F\x8C\x9F", false},        // a four-byte emoji
        {"\xEB\xB3", false},                  // cut short
        {std::string(121, 'a'), true},
        {std::string(122, 'a'), false},
    };
    for (const auto& c : cases) EXPECT_EQ(whyNotALine(c.text).empty(), c.line) << c.text;
}

TEST(StoryLines, EveryTalkLineIsOnePlainLineOfItsTypesBox) {
    const std::map<std::string, int> boxes = {
        {"혼잣말", 1}, {"내 독백", 1}, {"주인공말함", 2}, {"다은", 3}, {"***", 4}, {"소녀", 5}, {"점원", 6}, {"해솔", 7}};
    const auto& code = storyModule().body->code;
    std::map<std::string, int> seen;
    int lines = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        if (commandOf(code[i]) != "토크") continue;
        SCOPED_TRACE("instruction " + std::to_string(i + 1));
        ++lines;
        const auto* text = literal(code[i], "대사");
        ASSERT_TRUE(text && text->isText());
        EXPECT_EQ(whyNotALine(text->text()), "") << text->text();
        EXPECT_EQ(code[i].pre.back().arguments.size(), 3u);
        const std::string type = textArgument(code[i], "타입");
        ASSERT_TRUE(boxes.count(type)) << type;
        const auto* box = literal(code[i], "타입숫자");
        ASSERT_TRUE(box && box->isNumber());
        // 소녀 and *** also speak from the hero's own box later in the story.
        if (box->number() != 1 || (type != "소녀" && type != "***")) {
            EXPECT_EQ(box->number(), boxes.at(type)) << type;
        }
        if (++seen[text->text()] == 2) ADD_FAILURE() << "the same line twice: " << text->text();
    }
    EXPECT_GE(lines, 251);
}

// The window of the talk configurations sets letters at size 25 from x 230 and starts a new row
// once a letter ends past x 1050; the talk macro opens every line with a line break of its own.
TEST(StoryLines, EveryLineHasItsLettersAndFitsInFourRows) {
    engine::FontLibrary fonts;
    engine::Font* font = fonts.font("IropkeBatangM");
    const auto& code = storyModule().body->code;
    int widest = 0;
    for (size_t i = 0; i < code.size(); ++i) {
        if (commandOf(code[i]) != "토크") continue;
        const auto* text = literal(code[i], "대사");
        ASSERT_TRUE(text && text->isText());
        int rows = 2;
        double x = 230;
        for (const base::DecodedChar& d : base::decodeUtf8(text->text())) {
            const char32_t c = d.code;
            const engine::GlyphRef g = font->glyphFor(c);
            ASSERT_TRUE(g.font && g.index) << "no letter for U+" << std::hex << static_cast<unsigned>(c) << " in "
                                           << text->text();
            x += g.font->advance(g.index, 25);
            if (x > 1050) {
                rows += 1;
                x = 230 + g.font->advance(g.index, 25);
            }
        }
        widest = std::max(widest, rows);
        EXPECT_LE(rows, 4) << "instruction " << i + 1 << ": " << text->text();
    }
    EXPECT_GE(widest, 3) << "the longest lines take two rows of text";
}

}  // namespace
