// The backlog commands: lines the text window hands over, showing with defaults, the settings
// changed in place, hiding and clearing.
#include "ReadingFixture.h"

namespace {

using commandtest::ReadingTest;

class BacklogCommands : public ReadingTest {
protected:
    // Puts lines into the backlog directly, without a text window. They are numbered from 1, so
    // the text of a surviving line tells which ones were dropped.
    void commitLines(int n) {
        for (int i = 1; i <= n; ++i) {
            backlog().addPendingString("\n줄" + std::to_string(i));
            backlog().commitString();
        }
    }
    // One line as the talk macro writes it: the window opens, the text, a tap, the window closes.
    void talk(const std::string& name, const std::string& text) {
        // The doubled backslash puts the two characters \n into the script, where they are read as
        // a line break. That is why the stored texts begin with a newline.
        runBody("  call 대화(이름=\"" + name + "\")\n  markup 대사창나타남\n  text \"\\n" + text +
                "\"\n  markup 클릭\n  markup 대사창사라짐\n");
        tap();
        tap();
        frames(2);
    }
};

// Three lines are spoken but two are stored: the third is still held back, since no fourth line
// has begun.
TEST_F(BacklogCommands, LinesReachTheBacklogWhenTheNextOneBegins) {
    talk("민아", "안녕");
    talk("준호", "반가워");
    talk("민아", "또 봐");
    ASSERT_EQ(backlog().logdatas.size(), 2u);
    EXPECT_EQ(backlog().logdatas[0].text, "\n안녕");
    EXPECT_EQ(backlog().logdatas[1].text, "\n반가워");
    EXPECT_EQ(backlog().logdatas[0].name, std::optional<std::string>("민아"));
    EXPECT_EQ(backlog().logdatas[1].name, std::optional<std::string>("준호"));
}

// Six lines cut to three leave 4, 5 and 6, with the oldest first. The font size is changed by hand
// beforehand to show that an omitted argument keeps the current value and does not restore a
// default.
TEST_F(BacklogCommands, OnlyTheLogLimitChangesAndTheNewestLinesStay) {
    commitLines(6);
    backlog().config().fontSize = 26;
    runBody("  call 백로그설정(로그갯수=3)\n");
    ASSERT_EQ(backlog().logdatas.size(), 3u);
    EXPECT_EQ(backlog().logdatas[0].text, "\n줄4");
    EXPECT_EQ(backlog().logdatas[2].text, "\n줄6");
    EXPECT_EQ(backlog().config().logLimit, 3);
    EXPECT_EQ(backlog().config().fontSize, 26);
    EXPECT_EQ(backlog().config().lineMargin, 10);
}

TEST_F(BacklogCommands, SettingsReadTheirArguments) {
    runBody("  call 백로그설정(줄간격=\"넓게\", 폰트크기=24, 폰트=\"나눔\", 폰트색상=\"10,녹색\", 이름위치=90)\n");
    const auto& c = backlog().config();
    EXPECT_EQ(c.lineMargin, 10) << "no number keeps the value";
    EXPECT_EQ(c.fontSize, 24);
    EXPECT_EQ(c.fontName, "나눔");
    // The text "10,녹색" gives one number. The second part is no number and the third is missing,
    // and both become 255.
    EXPECT_EQ(c.fontColor, (std::array<double, 3>{10, 255, 255}));
    EXPECT_EQ(c.namePos, 90);
}

// The line spacing and font size are valid and stand before the bad colour, yet they stay at 10
// and 20. The settings must be applied only after every argument has been read, or a failure would
// leave half of them changed.
TEST_F(BacklogCommands, AColourGivenAsABareNumberFailsAndChangesNothing) {
    commitLines(6);
    runBody("  call 백로그설정(줄간격=30, 폰트크기=12, 폰트색상=255, 로그갯수=2)\n");
    EXPECT_TRUE(printedLine("폰트색상"));
    EXPECT_EQ(backlog().config().lineMargin, 10);
    EXPECT_EQ(backlog().config().fontSize, 20);
    EXPECT_EQ(backlog().logdatas.size(), 6u) << "no lines dropped";
}

TEST_F(BacklogCommands, ShowTakesItsDefaultsForValuesThatAreNoNumbers) {
    commitLines(2);
    runBody("  call 백로그(x=\"왼쪽\")\n");
    EXPECT_TRUE(backlog().isShowing);
    ASSERT_EQ(backlog().labelContainer.size(), 2u);
    // The x argument is a word, so each label falls back to 200.
    for (const auto& label : backlog().labelContainer) EXPECT_EQ(label->_x, vm::Value(200.0));
    EXPECT_LT(backlog().labelContainer[0]->position().second, 600);
    runBody("  call 백로그숨김()\n");
    EXPECT_FALSE(backlog().isShowing);
    // Hiding must also drop the labels, not only clear the flag.
    EXPECT_TRUE(backlog().labelContainer.empty());
}

TEST_F(BacklogCommands, ClearForgetsTheLines) {
    commitLines(3);
    backlog().addPendingString("모으는 중");
    runBody("  call 백로그초기화()\n");
    EXPECT_TRUE(backlog().logdatas.empty());
    // The text still being collected goes too; otherwise it would turn up in the emptied backlog
    // at the next commit.
    EXPECT_TRUE(backlog().pending.empty());
}

}  // namespace
