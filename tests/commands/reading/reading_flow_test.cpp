// Reading flow: "대사넘김", fast skip, auto-read, the held-Ctrl skip and its permission, hiding and
// showing the window, on fixed 1/60 s frames with real key and touch events.
#include "ReadingFixture.h"
#include "api/Timer.h"

namespace {

using commandtest::ReadingTest;

// Checks what moves a waiting script on besides a tap: the skip command, the fast-skip timer,
// auto-read and a held Ctrl. Two looping macros provide endless waits, and their counters 넘김 and 줄
// tell how many were passed. A click wait takes one advance, while a line still being typed takes
// two, one to complete it and one to go on. Expected counts follow from that and from the fixed
// frame length, so 30 frames are half a second.
class ReadingFlow : public ReadingTest {
protected:
    // A thread that counts the click waits it went through, one after another, for ever.
    void clickLoop() {
        // The click wait is the only stop in the loop, so each advance adds exactly one to 넘김 and
        // the thread waits again at once.
        module("loop.hbx", "macro 돌기\n  label 위\n  call 클릭대기()\n  set 넘김 = 넘김 + 1\n  goto 위\nend\n");
        vm().OpenHBX("loop.hbx");
        vm().call("돌기");
    }
    // A thread that reads lines one after another, counting them.
    void lineLoop() {
        module("lines.hbx",
               "macro 읽기\n  label 위\n  call 대화(내용=\"가나다라마바사아\")\n  set 줄 = 줄 + 1\n  goto 위\nend\n");
        vm().OpenHBX("lines.hbx");
        vm().call("읽기");
    }
};

TEST_F(ReadingFlow, SkipDialogCompletesTheLineThenGoesOn) {
    runBody("  call 대화(내용=\"가나다라마바\")\n  set 끝 = 1\n");
    runBody("  call 대사넘김()\n");
    EXPECT_EQ(shown(), "가나다라마바");
    EXPECT_EQ(var("끝"), vm::Value());
    runBody("  call 대사넘김()\n");
    EXPECT_EQ(num("끝"), 1);
}

TEST_F(ReadingFlow, SkipDialogEndsAClickWait) {
    runBody("  call 클릭대기()\n  set 끝 = 1\n");
    runBody("  call 대사넘김()\n");
    EXPECT_EQ(num("끝"), 1);
}

// 멈춤 stops the thread with neither a line nor a click wait open, so the skip finds nothing to
// advance and must not wake it.
TEST_F(ReadingFlow, SkipDialogWithNothingOpenDoesNothing) {
    runBody("  call 멈춤()\n  set 끝 = 1\n");
    runBody("  call 대사넘김()\n  set 넘김 = 1\n");
    EXPECT_EQ(num("넘김"), 1);
    frames(5);
    EXPECT_EQ(var("끝"), vm::Value());
    EXPECT_TRUE(printed.empty());
}

TEST_F(ReadingFlow, FastSkipAdvancesEveryFifthFrame) {
    clickLoop();
    runBody("  call 빨리감기시작()\n");
    std::vector<int> advancedAt;
    double last = 0;
    for (int frame = 1; frame <= 20; ++frame) {
        frames(1);
        // Notes the frame at which the counter moved, so the test checks the rhythm and not just
        // the total.
        if (num("넘김") != last) advancedAt.push_back(frame);
        last = num("넘김");
    }
    EXPECT_EQ(advancedAt, (std::vector<int>{5, 10, 15, 20}));
    runBody("  call 빨리감기중단()\n");
    frames(20);
    // Four advances in the first 20 frames, and none in the 20 after the stop.
    EXPECT_EQ(num("넘김"), 4);
    EXPECT_FALSE(api().FindTimer("KOVA_FastSkip"));
}

TEST_F(ReadingFlow, FastSkipTakesOneAdvanceToCompleteALineAndTheNextToGoOn) {
    lineLoop();
    runBody("  call 빨리감기시작()\n");
    // The advance at frame 5 only completes the line, so 줄 is still 0; the one at frame 10 passes
    // it.
    frames(5);
    EXPECT_EQ(shown(), "가나다라마바사아");
    EXPECT_EQ(num("줄"), 0);
    frames(5);
    EXPECT_EQ(num("줄"), 1);
}

TEST_F(ReadingFlow, AutoReadDelayIsAtLeastATenthAndOneWhenNoNumber) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"대기시간=0.05", 0.1}, {"대기시간=\"느리게\"", 1}, {"", 1}, {"대기시간=2", 2}};
    for (const auto& [args, delay] : cases) {
        runBody("  call 자동읽기시작(" + args + ")\n");
        EXPECT_EQ(api().AutoreadSpeed, delay) << args;
        EXPECT_EQ(dialog().timerWait, delay) << args;
        // Taps must keep working while auto-read runs.
        EXPECT_TRUE(dialog().enableInputWait) << args;
    }
    runBody("  call 자동읽기중단()\n");
    EXPECT_FALSE(api().AutoreadSpeed);
    EXPECT_EQ(dialog().timerWait, 0);
}

// The 3 s delay does not hold up a click wait that is already open: starting auto-read ends it in
// the same call and removes its node.
TEST_F(ReadingFlow, AutoReadEndsAClickWaitAtOnce) {
    runBody("  call 클릭대기()\n  set 끝 = 1\n");
    runBody("  call 자동읽기시작(대기시간=3)\n");
    EXPECT_EQ(num("끝"), 1);
    EXPECT_FALSE(api().FindNode("ClickWait"));
}

TEST_F(ReadingFlow, AutoReadAdvancesTheLineOnScreenAfterItsDelay) {
    runBody("  call 대화(내용=\"가나\")\n  set 끝 = 1\n");
    runBody("  call 자동읽기시작(대기시간=0.5)\n");
    EXPECT_EQ(shown(), "가나") << "the line on screen shows completely";
    EXPECT_EQ(var("끝"), vm::Value());
    auto typing = api().FindTimer(kova::Dialog::kTypingTimerId);
    ASSERT_TRUE(typing);
    EXPECT_EQ(typing->userdata["waitsec"], 0.5);
    // 35 frames are 0.58 s, enough for the 0.5 s delay, which starts once the line is complete.
    frames(35);
    EXPECT_EQ(num("끝"), 1);
}

TEST_F(ReadingFlow, AutoReadWithoutATapLetsATypedLineWaitItsDelayFromNow) {
    runBody("  call 대화(내용=\"가나\")\n  set 끝 = 1\n");
    // Half a second types both letters, so auto-read meets a finished line and not one in
    // progress.
    frames(30);
    ASSERT_EQ(shown(), "가나");
    runBody("  call 자동읽기시작(대기시간=0.5, 넘김=\"아니오\")\n");
    EXPECT_EQ(var("끝"), vm::Value()) << "the typed line is not tapped";
    frames(20);
    EXPECT_EQ(var("끝"), vm::Value());
    // Stopped a third of a second in and started again: the delay counts from the new start.
    runBody("  call 자동읽기중단()\n");
    // One second is twice the delay, so a wait that outlived the stop would have ended here.
    frames(60);
    EXPECT_EQ(var("끝"), vm::Value()) << "stopped";
    runBody("  call 자동읽기시작(대기시간=0.5, 넘김=\"아니오\")\n");
    frames(20);
    EXPECT_EQ(var("끝"), vm::Value()) << "a third of a second after the new start";
    // 40 frames after the new start make 0.67 s, past the 0.5 s delay.
    frames(20);
    EXPECT_EQ(num("끝"), 1) << "gone once the delay has passed";
}

TEST_F(ReadingFlow, StoppingAutoReadLeavesAClickWaitWaitingForATap) {
    runBody("  call 자동읽기시작(대기시간=0.5)\n");
    runBody("  call 클릭대기()\n  set 끝 = 1\n");
    // A click wait opened while auto-read runs gets a timer that would end it; stopping auto-read
    // must disarm that and keep the wait itself.
    ASSERT_TRUE(api().FindTimer("KOVA_ClickWait_Update"));
    runBody("  call 자동읽기중단()\n");
    frames(120);
    EXPECT_EQ(var("끝"), vm::Value());
    tap();
    EXPECT_EQ(num("끝"), 1);
}

TEST_F(ReadingFlow, HeldCtrlSkipsOnlyWhileAllowed) {
    lineLoop();
    key(engine::KeyCode::Ctrl, true);
    frames(10);
    EXPECT_EQ(num("줄"), 0) << "skipping is not allowed at start";
    key(engine::KeyCode::Ctrl, false);

    runBody("  call 빨리감기(허용=\"예\")\n");
    EXPECT_TRUE(api().SkipAllowStatus);
    key(engine::KeyCode::Ctrl, true);
    frames(10);
    // Ten frames at two steps a line make five lines.
    EXPECT_EQ(num("줄"), 5) << "one step a frame: complete, then go on";

    runBody("  call 빨리감기(허용=\"아니오\")\n");
    EXPECT_FALSE(api().SkipAllowStatus);
    // Ctrl is still held here, so only the withdrawn permission can have stopped the skip.
    frames(10);
    EXPECT_EQ(num("줄"), 5) << "the skip in progress ended";
    key(engine::KeyCode::Ctrl, false);
}

TEST_F(ReadingFlow, HideAndShowTheWindowThatExistsNow) {
    runBody("  call 대화(이름=\"민아\", 내용=\"가\")\n");
    // The window and its name plate must exist, because the checks below dereference both.
    ASSERT_TRUE(dialog().background);
    ASSERT_TRUE(dialog().nameWindow);
    runBody("  call 대사창끄기()\n");
    EXPECT_FALSE(dialog().background->isVisible());
    EXPECT_FALSE(dialog().nameWindow->isVisible());
    runBody("  call 대사창켜기()\n");
    EXPECT_TRUE(dialog().background->isVisible());
    EXPECT_TRUE(dialog().nameWindow->isVisible());
}

}  // namespace
