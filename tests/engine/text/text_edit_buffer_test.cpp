/*
 * Feeds text and key events to the edit buffer and checks what it holds and what it reports. Text
 * still being composed is kept apart from committed text: display() shows both, text() the
 * committed part alone. The value returned by handle() tells the caller whether the text, just the
 * composition, or nothing changed, or whether entry has ended.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/text/TextEditBuffer.h"

namespace engine {
namespace {

// The first field tells the two kinds of text event apart: false for committed text, true for a
// composition still in progress.
TextEvent textInput(const char* utf8) { return TextEvent{false, utf8, 0, 0}; }

// The length is in bytes, not letters: a single Korean letter gives 3.
TextEvent composing(const char* utf8) { return TextEvent{true, utf8, 0, static_cast<int>(std::strlen(utf8))}; }

KeyEvent key(KeyCode code) { return KeyEvent{code, true, false}; }

using Change = TextEditBuffer::Change;

TEST(TextEditBuffer, TypesKoreanThroughTheInputMethod) {
    TextEditBuffer field;
    // ㅎ → 하 → 한, then the syllable is committed and the next one starts.
    EXPECT_EQ(field.handle(composing("ㅎ")), Change::Composition);
    EXPECT_EQ(field.display(), "ㅎ");
    field.handle(composing("하"));
    field.handle(composing("한"));
    // Composing alone never reaches text(); the syllable arrives there with the commit below.
    EXPECT_EQ(field.text(), "");
    EXPECT_EQ(field.display(), "한");
    // Backspace while composing belongs to the input method.
    EXPECT_EQ(field.handle(key(KeyCode::Backspace)), Change::None);
    EXPECT_EQ(field.handle(textInput("한")), Change::Text);
    field.handle(composing("ㄱ"));
    EXPECT_EQ(field.display(), "한ㄱ");
    // An empty composition withdraws the pending letter, and the finished syllable then arrives as
    // committed text.
    field.handle(composing(""));
    EXPECT_EQ(field.handle(textInput("글")), Change::Text);
    EXPECT_EQ(field.text(), "한글");
    EXPECT_EQ(field.composition(), "");

    // Backspace takes a whole syllable, never part of its bytes.
    EXPECT_EQ(field.handle(key(KeyCode::Backspace)), Change::Text);
    EXPECT_EQ(field.text(), "한");
    field.handle(key(KeyCode::Backspace));
    EXPECT_EQ(field.text(), "");
    // With nothing left to delete, Backspace reports no change.
    EXPECT_EQ(field.handle(key(KeyCode::Backspace)), Change::None);
    EXPECT_EQ(field.handle(key(KeyCode::CapitalA)), Change::None);
}

TEST(TextEditBuffer, KeepsToTheLetterLimit) {
    // A limit of 0 means no limit; otherwise letters are counted, not bytes. With limit 3, "ab"
    // leaves room for one letter, so "가나" adds just "가". Broken UTF-8 turns into replacement
    // letters that count too: the stray byte and "a" make 2, the cut sequence adds 2 more, which
    // fills the limit of 4.
    const struct {
        int limit;
        std::vector<const char*> typed;
        std::string expected;
    } cases[] = {
        {0, {"abc", "가나다"}, "abc가나다"},
        {3, {"ab", "가나"}, "ab가"},
        {3, {"가나다라"}, "가나다"},
        {2, {"a", "b", "c"}, "ab"},
        {4, {"\xFF" "a", "\xEA\xB0"}, "\uFFFDa\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        TextEditBuffer field;
        field.setMaxLength(c.limit);
        for (const char* t : c.typed) field.handle(textInput(t));
        EXPECT_EQ(field.text(), c.expected) << c.limit;
    }
    TextEditBuffer full;
    full.setMaxLength(2);
    full.handle(textInput("가나"));
    // The commit still ends the composition, so the caller is told to refresh the display although
    // the text stays the same.
    EXPECT_EQ(full.handle(textInput("다")), Change::Composition);  // nothing taken
    full.handle(composing("ㄹ"));
    // A full field does not show a composition either, since it could not be committed.
    EXPECT_EQ(full.display(), "가나");
    // Lowering the limit cuts what is there.
    TextEditBuffer cut;
    cut.setText("가나다라");
    cut.setMaxLength(2);
    EXPECT_EQ(cut.text(), "가나");
}

TEST(TextEditBuffer, HidesLettersInPasswordMode) {
    TextEditBuffer field;
    field.setPasswordMode(true);
    field.handle(textInput("a가"));
    field.handle(composing("ㄴ"));
    EXPECT_EQ(field.text(), "a가");
    // Two committed letters and one being composed give three bullets, one for each letter
    // whatever its length in bytes.
    EXPECT_EQ(field.display(), "\u25CF\u25CF\u25CF");
    field.setPasswordMode(false);
    EXPECT_EQ(field.display(), "a가ㄴ");
}

TEST(TextEditBuffer, ReturnEndsEntryOnlyWhenNotComposing) {
    TextEditBuffer field;
    field.handle(composing("ㅎ"));
    // While a syllable is being composed, Return belongs to the input method and must not end the
    // entry.
    EXPECT_EQ(field.handle(key(KeyCode::Return)), Change::None);
    field.handle(textInput("하"));
    EXPECT_EQ(field.handle(key(KeyCode::Return)), Change::Return);
    EXPECT_EQ(field.handle(key(KeyCode::KpEnter)), Change::Return);
}

}  // namespace
}  // namespace engine
