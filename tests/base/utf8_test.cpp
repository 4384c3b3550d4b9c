/*
 * Checks decoding, counting, cutting and splitting of UTF-8 text, with broken input in each group.
 * One rule runs through them: a byte that belongs to no valid sequence counts as one letter of its
 * own. Decoding turns it into the replacement character, while splitting and cutting hand the byte
 * back unchanged.
 */
#include <gtest/gtest.h>

#include "base/Utf8.h"

namespace base {
namespace {

std::u32string codes(std::string_view text) {
    std::u32string out;
    for (const DecodedChar& ch : decodeUtf8(text)) out += ch.code;
    return out;
}

TEST(Utf8, DecodesAndReplacesBadBytes) {
    const char32_t R = kReplacementChar;
    // Each bad byte gives its own replacement, not one per broken sequence: the two bytes of a cut
    // syllable give two, a three-byte surrogate three.
    struct Case {
        std::string bytes;
        std::u32string expected;
    } cases[] = {
        {"abc", U"abc"},
        {"가나", U"가나"},
        {"\xF0\x9F\x98\x80", U"\U0001F600"},
        {"\xFF", {R}},
        {"a\x80" "b", {U'a', R, U'b'}},
        {"\xEA\xB0", {R, R}},              // syllable cut short at the end
        {"\xEA\xB0" "a", {R, R, U'a'}},    // cut short before an ASCII letter
        {"\xC0\xAF", {R, R}},              // overlong '/'
        {"\xED\xA0\x80", {R, R, R}},       // surrogate
        {"\xF4\x90\x80\x80", {R, R, R, R}},  // past U+10FFFF
        {std::string("a\0b", 3), {U'a', U'\0', U'b'}},
    };
    for (const Case& c : cases) EXPECT_EQ(codes(c.bytes), c.expected) << c.bytes;
}

TEST(Utf8, CountsAndCutsByLetter) {
    EXPECT_EQ(utf8Length("한글abc"), 5u);
    EXPECT_EQ(utf8Length("\xFF\xFE"), 2u);
    EXPECT_EQ(utf8PrefixBytes("한글abc", 2), 6u);
    EXPECT_EQ(utf8PrefixBytes("한글", 9), 6u);
    std::string out;
    appendUtf8(out, U'한');
    // A lone surrogate has no UTF-8 form, so the replacement character is appended instead.
    appendUtf8(out, 0xD800);
    EXPECT_EQ(out, "한\uFFFD");
}

TEST(Utf8, SplitsIntoLettersAndCutsAtWholeLetters) {
    EXPECT_EQ(splitUtf8Characters("a한\xff" "b"), (std::vector<std::string>{"a", "한", "\xff", "b"}));
    EXPECT_EQ(splitUtf8Characters("\xed\x95"), (std::vector<std::string>{"\xed", "\x95"}));
    // Each syllable takes 3 bytes, so a limit of 8 keeps two (6 bytes) and a limit of 2 keeps
    // none.
    struct Case {
        std::string_view text;
        std::size_t maxBytes;
        std::string_view expected;
    } cases[] = {
        {"가나다", 9, "가나다"}, {"가나다", 8, "가나"}, {"가나다", 3, "가"}, {"가나다", 2, ""},
        {"a\xff" "b", 2, "a\xff"}, {"", 5, ""}, {"ab", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(cutUtf8(c.text, c.maxBytes), c.expected) << c.text << " " << c.maxBytes;
    // A replacement character really present in the text is valid, so validity cannot be judged by
    // looking for one after decoding.
    EXPECT_TRUE(isValidUtf8("한글 \uFFFD"));
    EXPECT_FALSE(isValidUtf8("a\xC0\xAF"));
}

}  // namespace
}  // namespace base
