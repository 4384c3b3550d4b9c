// The text splitter of "독백" and "대화": letters by UTF-8 character, lines, tags, and the tag flag
// that lasts from one call to the next.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/reading/TextSplitter.h"

namespace {

using commands::TextPiece;
using commands::TextSplitter;

// Feeds texts to build_plaintText_To_extendArgu and compares the pieces it returns with expected
// ones. L and T build the expected letters and tags, and describe turns either list into one
// string, so a mismatch prints readably. The table uses a new splitter for each case, while the
// later tests keep one splitter across calls or lines to follow its open-tag flag.
TextPiece L(std::string text) { return TextPiece::letter(std::move(text)); }
TextPiece T(std::string name, std::vector<std::string> args = {}) {
    return TextPiece::tag(kova::MarkupRecord{std::move(name), std::move(args), false});
}

// Letters print as "[가]" and tags as "<name|arg>". Empty parts stay visible: an empty letter is
// "[]", and the arguments "255", "", "0" give "<색상|255||0>".
std::string describe(const std::vector<TextPiece>& pieces) {
    std::string out;
    for (const auto& p : pieces) {
        if (p.isText) {
            out += "[" + p.text + "]";
            continue;
        }
        out += "<" + p.markup.name;
        for (const auto& a : p.markup.args) out += "|" + a;
        out += ">";
    }
    return out;
}

struct Case {
    const char* what;
    std::string text;
    std::vector<TextPiece> pieces;
};

TEST(TextSplitter, CutsLinesLettersAndTags) {
    // Every non-empty text starts with a "\n" piece, and an empty letter stands before each tag.
    // Bytes that form no whole character come out one by one. Literals such as "\xFF" "b" are
    // split because a hex escape would otherwise swallow the following b as another digit.
    const std::vector<Case> cases = {
        {"two Korean letters", "가나", {L("\n"), L("가"), L("나")}},
        {"a line break between them", "가\n나", {L("\n"), L("가"), L("\n"), L("나")}},
        {"a trailing line break gives an empty last line", "가\n", {L("\n"), L("가"), L("\n")}},
        {"a lone line break", "\n", {L("\n"), L("\n")}},
        {"two < in a row are letters", "a<<b", {L("\n"), L("a"), L("<"), L("<"), L("b")}},
        {"a tag between letters", "가<b>나", {L("\n"), L("가"), L(""), T("b"), L("나")}},
        {"a tag with arguments, empty ones kept", "<색상 255  0>", {L("\n"), L(""), T("색상", {"255", "", "0"})}},
        {"<> is a tag with the empty name", "<>", {L("\n"), L(""), T("")}},
        {"ASCII letters", "ab", {L("\n"), L("a"), L("b")}},
        {"a two-byte character stays whole", "é", {L("\n"), L("é")}},
        {"two-byte then three-byte characters", "éa가", {L("\n"), L("é"), L("a"), L("가")}},
        {"a four-byte character stays whole", "😀가", {L("\n"), L("😀"), L("가")}},
        {"a stray byte is a piece of its own", "a\xFF" "b", {L("\n"), L("a"), L("\xFF"), L("b")}},
        {"a lead byte cut short by a letter", "\xEA\xB0" "a", {L("\n"), L("\xEA"), L("\xB0"), L("a")}},
    };
    for (const auto& c : cases) {
        // The open-tag flag outlives a call, so a shared splitter could let one case change the
        // next.
        TextSplitter splitter;
        EXPECT_EQ(describe(splitter.build_plaintText_To_extendArgu({}, c.text)), describe(c.pieces)) << c.what;
        EXPECT_FALSE(splitter.inTag()) << c.what;
    }
}

TEST(TextSplitter, ExtraPiecesFollowTheTextAndStandAloneForAnEmptyText) {
    TextSplitter splitter;
    EXPECT_EQ(describe(splitter.build_plaintText_To_extendArgu({L("x"), T("클릭")}, "가")), "[\n][가][x]<클릭>");
    // An empty text adds no leading "\n", so only the extra pieces remain.
    EXPECT_EQ(describe(splitter.build_plaintText_To_extendArgu({L("x")}, "")), "[x]");
    EXPECT_TRUE(splitter.build_plaintText_To_extendArgu({}, "").empty());
}

TEST(TextSplitter, ATagLeftOpenIsShownAsTextAndClosedByTheNextCall) {
    TextSplitter splitter;
    // The "<" first adds the empty letter; at the end of the text the unfinished "<열림" comes out
    // as one letter piece.
    EXPECT_EQ(describe(splitter.build_plaintText_To_extendArgu({}, "가<열림")), "[\n][가][][<열림]");
    EXPECT_TRUE(splitter.inTag());
    // The next text is the rest of the tag; its first byte is dropped at ">" as if it were the "<".
    EXPECT_EQ(describe(splitter.build_plaintText_To_extendArgu({}, "xb 1>나")), "[\n]<b|1>[나]");
    EXPECT_FALSE(splitter.inTag());
}

TEST(TextSplitter, ATagOpenAtALineBreakGoesOnOnTheNextLine) {
    TextSplitter splitter;
    // The line break puts out "<ab" as text but leaves the tag open. On the next line "x" is
    // dropped as the opening byte, "cd" becomes the name, and e is a letter again.
    EXPECT_EQ(describe(splitter.build_plaintText_To_extendArgu({}, "<ab\nxcd>e")), "[\n][][<ab][\n]<cd>[e]");
}

}  // namespace
