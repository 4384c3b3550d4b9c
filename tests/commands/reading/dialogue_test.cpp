// "독백", "대화" and "대사지우기" through their libdef macros into the real text window, advanced by
// taps that arrive as input events.
#include <variant>

#include "ReadingFixture.h"

namespace {

using commandtest::ReadingTest;

// Each test runs a script body through the command layer, then reads the outcome from the window's
// fields and from script variables. Most bodies set 끝 right after the dialogue call, so a nil 끝
// means the thread is still held at the line and 1 means it went on. Taps or frames then move the
// line: the first tap completes the typing, the second lets the thread go. written() flattens the
// window's entries into one string, which shows where batches were cut.
class Dialogue : public ReadingTest {
protected:
    // The batches handed to the window and the markup written, in order: "[letters]" or "<name>".
    std::string written() const {
        std::string out;
        for (const auto& entry : const_cast<Dialogue*>(this)->dialog().showingWords) {
            if (const auto* letters = std::get_if<std::vector<std::string>>(&entry)) {
                out += "[";
                // The separator goes before every letter but the first, so an empty last letter
                // still shows: "\n", "가", "" become "[\n|가|]".
                for (std::size_t i = 0; i < letters->size(); ++i) out += (i ? "|" : "") + (*letters)[i];
                out += "]";
            } else {
                out += "<" + std::get<kova::MarkupRecord>(entry).name + ">";
            }
        }
        return out;
    }
};

TEST_F(Dialogue, ALineIsTypedCompletedByATapAndGoesOnAtTheNext) {
    runBody("  call 대화(이름=\"민아\", 내용=\"가나다라마바\")\n  set 끝 = 1\n");
    EXPECT_EQ(var("끝"), vm::Value()) << "the thread waits on the line";
    EXPECT_EQ(dialog().name, std::optional<std::string>("민아"));
    frames(2);
    const std::string partly = shown();
    EXPECT_LT(partly.size(), std::string("가나다라마바").size()) << "still typing";
    ASSERT_TRUE(dialog().nameWindow) << "a name set before the build gets its window";

    tap();
    EXPECT_EQ(shown(), "가나다라마바") << "the first tap shows the rest of the line";
    EXPECT_EQ(var("끝"), vm::Value()) << "and the thread still waits";

    tap();
    EXPECT_EQ(num("끝"), 1);
    // Untagged text stays one batch behind its leading line break; the closing 클릭 is the markup
    // the thread waited at.
    EXPECT_EQ(written(), "[\n|가|나|다|라|마|바]<클릭>");
}

// With no 내용 nothing is written, so there is no 클릭 to wait at, yet every other argument has taken
// effect.
TEST_F(Dialogue, EmptyContentPreparesTheWindowAndDoesNotPause) {
    runBody("  call 대화(이름=\"민아\", 대사창=\"독백\", 대기시간=2, 입력대기=\"아니오\")\n  set 끝 = 1\n");
    EXPECT_EQ(num("끝"), 1);
    EXPECT_EQ(dialog().configIdx, std::optional<std::string>("독백"));
    EXPECT_EQ(dialog().name, std::optional<std::string>("민아"));
    EXPECT_FALSE(dialog().enableInputWait);
    EXPECT_EQ(dialog().timerWait, 2);
    EXPECT_EQ(written(), "");
}

TEST_F(Dialogue, BatchesAreCutAtTagsWhichAreNotApplied) {
    runBody("  call 독백(내용=\"가<색상 255 0 0>나\")\n");
    // The splitter puts an empty letter before a tag, hence the bar that ends the first batch. The
    // tag ends that batch and is itself not written.
    EXPECT_EQ(written(), "[\n|가|][나]<클릭>");
    EXPECT_FALSE(dialog().defaults.R) << "the tag changes no style";
    EXPECT_EQ(dialog().configIdx, std::optional<std::string>("독백"));
    EXPECT_FALSE(dialog().name);
}

TEST_F(Dialogue, AnOpenTagCarriesIntoTheNextLine) {
    runBody("  call 독백(내용=\"가<열린\")\n");
    tap();
    tap();
    // Clears the first line's entries so that written() shows only what the second call adds.
    dialog().ClearShowingCache();
    runBody("  call 독백(내용=\"x태그>나\")\n  set 끝 = 1\n");
    // The splitter is still inside the tag: it drops "x", takes "태그" as the tag's name up to ">",
    // and only then reads 나 as a letter.
    EXPECT_EQ(written(), "[\n][나]<클릭>") << "the second text closes the tag and types the rest";
}

TEST_F(Dialogue, KoreanAndOtherLettersReachTheWindowWhole) {
    runBody("  call 독백(내용=\"é가😀\")\n");
    tap();
    std::vector<std::string> letters;
    for (const auto& l : dialog().allwords) letters.push_back(l.label->text);
    EXPECT_EQ(letters, (std::vector<std::string>{"é", "가", "😀"}));
}

TEST_F(Dialogue, KeepAddsToTheContentOnlyWhileTheConfigurationStays) {
    runBody("  call 대화(내용=\"가\")\n");
    tap();
    tap();
    runBody("  call 대화(내용=\"나\", 유지=\"예\")\n");
    tap();
    EXPECT_EQ(shown(), "가나");
    tap();
    // Without 유지 the window starts over, so 가 and 나 are gone.
    runBody("  call 대화(내용=\"다\")\n");
    tap();
    EXPECT_EQ(shown(), "다");
}

TEST_F(Dialogue, AnUnknownConfigurationIsPrintedAndDoesNotPause) {
    runBody("  call 대화(내용=\"가\", 대사창=\"없는창\")\n  set 끝 = 1\n");
    EXPECT_EQ(num("끝"), 1);
    EXPECT_TRUE(printedLine("없는창"));
    EXPECT_EQ(dialog().configIdx, std::optional<std::string>("없는창")) << "the id was switched before";
    EXPECT_EQ(written(), "");
}

// The window is switched to 독백 before the number 12 is rejected, and the thread goes on without a
// pause.
TEST_F(Dialogue, ContentThatIsNoTextFailsAfterThePreparation) {
    runBody("  call 독백(내용=12)\n  set 끝 = 1\n");
    EXPECT_EQ(num("끝"), 1);
    EXPECT_TRUE(printedLine("내용"));
    EXPECT_EQ(dialog().configIdx, std::optional<std::string>("독백"));
}

TEST_F(Dialogue, AWaitAdvancesTheLineByItselfAfterItIsComplete) {
    runBody("  call 대화(내용=\"가나\", 대기시간=0.5)\n  set 끝 = 1\n");
    frames(10);  // typed by now
    EXPECT_EQ(shown(), "가나");
    EXPECT_EQ(api().FindTimer(kova::Dialog::kTypingTimerId)->userdata["waitsec"], 0.5);
    // 25 frames are about 0.42 s, short of the 0.5 s wait; the ten after them bring it to 0.58 s,
    // past the wait and the short typing.
    frames(15);
    EXPECT_EQ(var("끝"), vm::Value());
    frames(10);
    EXPECT_EQ(num("끝"), 1);
}

TEST_F(Dialogue, AutoReadDelayServesWhenTheWaitIsZeroOrNoNumber) {
    api().AutoreadSpeed = 2;
    // "곧" is no number, so the auto-read delay of 2 is used; the 0.3 below is a usable wait and
    // wins over it.
    runBody("  call 대화(내용=\"가\", 대기시간=\"곧\")\n");
    EXPECT_EQ(dialog().timerWait, 2);
    runBody("  call 독백(내용=\"가\", 대기시간=0.3)\n");
    EXPECT_DOUBLE_EQ(dialog().timerWait, 0.3);
}

TEST_F(Dialogue, RemoveDialogResetsTheWindowWithoutResumingTheThread) {
    runBody("  call 대화(내용=\"가나\")\n  set 끝 = 1\n");
    runBody("  call 대사지우기()\n");
    EXPECT_FALSE(dialog().background);
    EXPECT_FALSE(dialog().wait);
    // Neither a tap nor a second of frames may wake the thread, since the removal dropped its wait
    // without resuming it.
    tap();
    frames(60);
    EXPECT_EQ(var("끝"), vm::Value());
}

TEST_F(Dialogue, DirectTextAndMarkupGoIntoTheWindow) {
    runBody("  text \"\\n가\"\n  markup 클릭\n  set 끝 = 1\n");
    EXPECT_EQ(var("끝"), vm::Value());
    tap();
    tap();
    EXPECT_EQ(num("끝"), 1);
    EXPECT_EQ(shown(), "가");
}

}  // namespace
