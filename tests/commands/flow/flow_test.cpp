// "대기", "멈춤" and "북마크이동" on fixed frames with the machine's frame entry before the global timer.
#include "CommandFixture.h"

namespace {

// Runs scripts that wait, stop or jump, and steps fixed frames to see when each goes on, using
// variables the scripts set as marks. A sleeping thread is woken at the start of a frame, before
// the timers of that frame fire, and the waiting tests depend on that order. A stopped thread
// stays parked until resume is called with its index.
class FlowTest : public commandtest::CommandTest {};

TEST_F(FlowTest, WaitZeroResumesAtTheNextFrameEntryNeverWithinTheSameStep) {
    runBody("  call 대기(시간=0)\n  set 깸 = 1\n");
    EXPECT_EQ(var("깸"), vm::Value()) << "not within the step that began the wait";
    EXPECT_EQ(var("대기.시간"), vm::Value(0.0)) << "still inside the command while it sleeps";
    frames(1);
    EXPECT_EQ(num("깸"), 1);
    EXPECT_EQ(var("대기.시간"), vm::Value());

    // A thread that waits 0 again and again goes round once a frame, whoever woke it.
    module("loop.hbx", "macro 돌기\n  label 위\n  set 바퀴 = 바퀴 + 1\n  call 대기(시간=0)\n  goto 위\nend\n");
    vm().OpenHBX("loop.hbx");
    vm().call("돌기");
    // The first round runs inside the call itself and each of the five frames below adds one,
    // which makes 6.
    EXPECT_EQ(num("바퀴"), 1);
    frames(5);
    EXPECT_EQ(num("바퀴"), 6);
}

TEST_F(FlowTest, WaitStartedInsideATimerFiringWakesOnTheFollowingFrame) {
    // A time below 0 waits like 0. In the first frame the wake-up point has already passed when
    // the timer starts the macro, so the thread sleeps until the second frame.
    module("t.hbx", "macro 재우기\n  set 잠듦 = 잠듦 + 1\n  call 대기(시간=-3)\n  set 깸 = 깸 + 1\nend\n"
                    "body\n  call 타이머(아이디=\"한번\", 매크로=\"재우기\", 시간=0, 횟수=1)\nend\n");
    run("t.hbx");
    frames(1);
    EXPECT_EQ(num("잠듦"), 1);
    EXPECT_EQ(num("깸"), 0) << "the frame entry ran before the timer in that frame";
    frames(1);
    EXPECT_EQ(num("깸"), 1);
}

TEST_F(FlowTest, WaitForSecondsCountsGameTime) {
    runBody("  call 대기(시간=\"0.5\")\n  set 깸 = 1\n");
    // 0.5 seconds are 30 frames of a sixtieth, so 29 must not be enough; the time is given as text
    // and still counts as a number.
    frames(29);
    EXPECT_EQ(var("깸"), vm::Value());
    frames(1);
    EXPECT_EQ(num("깸"), 1);
}

TEST_F(FlowTest, WaitWithATimeThatIsNoNumberFailsPrintedAndTheThreadGoesOn) {
    runBody("  call 대기(시간=\"잠깐\")\n  set 다음 = 1\n");
    EXPECT_EQ(num("다음"), 1);
    EXPECT_TRUE(printedLine("시간"));
}

TEST_F(FlowTest, StopInsideANestedMacroParksTheWholeThread) {
    module("stop.hbx", "macro 안\n  call 멈춤()\n  set 안다음 = 1\nend\n"
                       "macro 밖\n  call 안()\n  set 밖다음 = 1\nend\n"
                       "body\n  call 밖()\n  set 끝 = 1\nend\n");
    run("stop.hbx");
    frames(120);
    EXPECT_EQ(var("안다음"), vm::Value()) << "the macro that called 멈춤 does not go on";
    EXPECT_EQ(var("밖다음"), vm::Value()) << "nor the macro around it";
    EXPECT_EQ(var("끝"), vm::Value());
    ASSERT_EQ(liveThreads(), 1);
    const vm::ScriptThread& t = *vm().loops().front();
    EXPECT_FALSE(t.running);
    // The three frames are the body, 밖 and 안. 멈춤 itself has none left, so resuming continues in 안
    // and then runs out through both callers without another frame.
    ASSERT_EQ(t.frames.size(), 3u) << "parked in 안, before its next instruction";
    EXPECT_EQ(t.frames.back().macro, "안");
    vm().resume(t.index);
    EXPECT_EQ(num("안다음"), 1);
    EXPECT_EQ(num("밖다음"), 1);
    EXPECT_EQ(num("끝"), 1);
}

TEST_F(FlowTest, GotoBookmarkToOwnLabelAnotherMacrosLabelAndAMissingOne) {
    module("bm.hbx",
           "macro 남의\n  set 경로 = 경로 + \"x\"\n  label 남의표\n  set 경로 = 경로 + \"남\"\nend\n"
           "macro 자기\n  call 북마크이동(북마크=\"건너\")\n  set 경로 = 경로 + \"안됨\"\n  label 건너\n  set 경로 = 경로 + \"자\"\nend\n"
           "macro 다른\n  call 북마크이동(북마크=\"남의표\")\n  set 경로 = 경로 + \"뒤\"\nend\n"
           "macro 없는\n  call 북마크이동(북마크=\"어디에도없음\")\n  set 경로 = 경로 + \"계속\"\nend\n");
    vm().OpenHBX("bm.hbx");
    struct Case {
        const char* macro;
        const char* path;
    } cases[] = {
        {"자기", "자"},        // its own label: on from there
        {"다른", "남뒤"},      // another macro's label: that macro from the label, then on after the call
        {"없는", "계속"},      // no macro holds it: on after the call
    };
    for (const auto& c : cases) {
        // The path is emptied for each macro. In 남뒤 the missing x shows that the other macro was
        // entered at its label, not at its start.
        vm().vars().set("경로", "");
        vm().call(c.macro);
        EXPECT_EQ(var("경로"), vm::Value(c.path)) << c.macro;
    }
    EXPECT_EQ(liveThreads(), 0);
}

}  // namespace
