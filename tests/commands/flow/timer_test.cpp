// "타이머" and "타이머종료": firings that start the named macro in new threads, counts, the real
// elapsed time, and failures that stay inside their firing.
#include "CommandFixture.h"
#include "api/Api.h"
#include "api/Timer.h"

namespace {

class TimerTest : public commandtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // Three kinds of macro: one that counts its runs, one whose thread stays alive for a
        // second, and one that copies the elapsed time of its firing.
        module("m.hbx", "macro 셈\n  set 횟수 = 횟수 + 1\nend\n"
                        "macro 오래\n  set 시작 = 시작 + 1\n  call 대기(시간=1)\n  set 끝남 = 끝남 + 1\nend\n"
                        "macro 시간차읽기\n  set 읽은 = 타이머.시간차\nend\n");
        vm().OpenHBX("m.hbx");
    }
    void timer(const std::string& args) { runBody("  call 타이머(" + args + ")\n"); }
};

TEST_F(TimerTest, CountsThreeFiresThreeTimesAndZeroLettersOrMinusOneFireUntilStopped) {
    struct Case {
        const char* count;
        int firings;  // over 10 seconds of a 1-second timer
        bool stillThere;
    } cases[] = {
        {"3", 3, false}, {"\"3\"", 3, false}, {"0", 10, true}, {"\"0\"", 10, true},
        {"\"abc\"", 10, true}, {"-1", 10, true}, {"2.5", 10, true},
    };
    // Only a whole positive count, as a number or as text, limits the timer. Zero, a negative, a
    // fraction such as 2.5 and text that is no number all leave it running without an end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        // Script variables outlive a case, so the counter has to be put back before the next
        // timer.
        vm().vars().set("횟수", 0.0);
        timer(std::string("아이디=\"t\", 매크로=\"셈\", 시간=1, 횟수=") + c.count);
        // 630 frames are 10.5 s. The extra half second keeps the check away from the tenth and
        // eleventh firing, where the rounding of summed frame times could tip the count.
        frames(10 * 60 + 30);
        EXPECT_EQ(num("횟수"), c.firings);
        EXPECT_EQ(api().FindTimer("t") != nullptr, c.stillThere);
        // For the cases that ran out, this stops an id that no longer exists, which must do no
        // harm.
        runBody("  call 타이머종료(아이디=\"t\")\n");
        EXPECT_EQ(api().FindTimer("t"), nullptr);
    }
}

TEST_F(TimerTest, ATimeThatIsNoNumberFiresEverySecond) {
    for (const char* time : {"\"abc\"", "\"\"", "\"1초\""}) {
        SCOPED_TRACE(time);
        vm().vars().set("횟수", 0.0);
        timer(std::string("아이디=\"t\", 매크로=\"셈\", 시간=") + time);
        auto t = api().FindTimer("t");
        ASSERT_NE(t, nullptr);
        // The fallback is stored in the timer as an interval of one second, and nothing is printed
        // about the unreadable text.
        EXPECT_EQ(t->time, 1);
        // 59 frames are 0.98 s, just short of the first firing. With the next 122 the total is 181
        // frames, or 3.02 s, just past the third.
        frames(59);
        EXPECT_EQ(num("횟수"), 0);
        frames(2 * 60 + 2);
        EXPECT_EQ(num("횟수"), 3);
        runBody("  call 타이머종료(아이디=\"t\")\n");
    }
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(TimerTest, TenthOfASecondWithAMacroThatWaitsASecondRunsAboutTenThreads) {
    timer("아이디=\"t\", 매크로=\"오래\", 시간=0.1");
    // At 1.5 s about 15 threads have started, and those older than a second, about 5, have ended,
    // which leaves about 10 alive. The limits below allow one more or less, since firings can fall
    // only on frames.
    frames(90);
    EXPECT_GE(num("끝남"), 1) << "the first threads are done by now";
    EXPECT_GE(liveThreads(), 9);
    EXPECT_LE(liveThreads(), 11);
    EXPECT_NEAR(num("시작") - num("끝남"), 10, 1);
}

TEST_F(TimerTest, ElapsedIsTheRealTimeSinceThePreviousFiring) {
    timer("아이디=\"t\", 매크로=\"시간차읽기\", 시간=0.11");
    frames(7);  // 7 frames of 1/60 s first pass 0.11 s
    // Six frames are 0.1 s and too few, so the firing waits for the seventh at 0.1167 s. The
    // narrow tolerance tells that value from the interval of 0.11.
    EXPECT_NEAR(num("읽은"), 7.0 / 60, 1e-6) << "the time that passed, not the interval";
}

TEST_F(TimerTest, TimeZeroFiresOnceAFrameAndASecondTimerUnderTheIdReplacesTheFirst) {
    timer("아이디=\"\", 매크로=\"셈\", 시간=0");
    frames(5);
    EXPECT_EQ(num("횟수"), 5);
    EXPECT_NE(api().FindTimer(""), nullptr) << "the empty text is an id";
    // The second timer runs a different macro, so a counter that stays at 5 proves the first one
    // no longer fires.
    timer("아이디=\"\", 매크로=\"시간차읽기\", 시간=0");
    frames(5);
    EXPECT_EQ(num("횟수"), 5) << "only the second timer remains";
    EXPECT_GT(num("읽은"), 0);
}

TEST_F(TimerTest, AMacroThatIsNeitherMacroNorModulePrintsAtEveryFiringAndTheOthersGoOn) {
    // The two failing timers are made first, so the working one comes after them in the same tick
    // and would suffer if a failure ended it.
    timer("아이디=\"없는것\", 매크로=\"없는매크로\", 시간=0.5");
    timer("아이디=\"빈것\", 시간=0.5");
    timer("아이디=\"좋은것\", 매크로=\"셈\", 시간=0.5");
    // 75 frames are 1.25 s: firings at about 0.5 and 1.0 s, and the third not yet due.
    frames(75);
    EXPECT_EQ(num("횟수"), 2) << "the timer after the failing ones fires";
    int missing = 0, none = 0;
    for (const auto& p : printed) {
        // The comparison adds 1 for a line that contains the text and 0 otherwise.
        missing += p.find("없는매크로") != std::string::npos;
        none += p.find("타이머 빈것: the timer names no macro") != std::string::npos;
    }
    EXPECT_EQ(missing, 2) << "one line a firing";
    EXPECT_EQ(none, 2);
    EXPECT_EQ(liveThreads(), 0) << "nothing ran";
    EXPECT_NE(api().FindTimer("없는것"), nullptr) << "the timer stays and fires again";
}

TEST_F(TimerTest, AFailingThreadStaysInsideItsFiring) {
    vm().handlers.set("HBX_THROWS", [](vm::Machine&) { throw std::runtime_error("broken handler"); });
    // The throwing handler sits one macro deeper than the one the timer starts. 던진후 is set after
    // that inner call returns, so it shows the calling macro carried on.
    module("throws.hbx", "macro 던지기\n  handler HBX_THROWS\nend\nmacro 던지는\n  call 던지기()\n  set 던진후 = 1\nend\n");
    vm().OpenHBX("throws.hbx");
    timer("아이디=\"a\", 매크로=\"던지는\", 시간=0");
    timer("아이디=\"b\", 매크로=\"셈\", 시간=0");
    frames(3);
    // b was made after a, so three counts in three frames mean the failure in a never kept b from
    // firing.
    EXPECT_EQ(num("횟수"), 3);
    EXPECT_EQ(num("던진후"), 1) << "the failure was the handler's, printed, and its thread went on";
    EXPECT_TRUE(printedLine("broken handler"));
}

TEST_F(TimerTest, AFailureOfTheFiringItselfIsPrintedOnTheConsoleAndTheTickGoesOn) {
    // The trigger throws before the value is stored, so every firing fails the same way.
    vm().vars().registVariableTrigger("깨진", "타이머.시간차",
                                      vm::TriggerAction{[] { throw std::runtime_error("trigger broke"); }, {}});
    timer("아이디=\"a\", 매크로=\"셈\", 시간=0");
    timer("아이디=\"b\", 매크로=\"셈\", 시간=0");
    frames(2);
    // Two frames with two failing timers give four lines, a before b in each frame.
    std::vector<std::string> expected = {"타이머 a: trigger broke", "타이머 b: trigger broke", "타이머 a: trigger broke",
                                         "타이머 b: trigger broke"};
    EXPECT_EQ(printed, expected) << "on the machine's console, named by the timer, in the timers' order";
    // Both timers name a macro that works, so a zero here shows the failure came before any thread
    // could run it.
    EXPECT_EQ(num("횟수"), 0);
    EXPECT_NE(api().FindTimer("a"), nullptr);
    EXPECT_NE(api().FindTimer("b"), nullptr);
}

TEST_F(TimerTest, ThreadsStartInTheOrderTheTimersWereMade) {
    std::string body;
    // The ids are deliberately out of alphabetical order, with b2 ahead of b1. If the timers were
    // walked sorted by id, the text would start with "alpha," instead of "zeta,".
    const std::vector<std::string> ids = {"zeta", "alpha", "m", "가", "b2", "b1", "omega", "delta", "k", "c"};
    for (const auto& id : ids) {
        module("o" + id + ".hbx", "macro 기록" + id + "\n  set 순서 = 순서 + \"" + id + ",\"\nend\n");
        vm().OpenHBX("o" + id + ".hbx");
        // With time 0 and a count of 1, all of them fire in the same single frame and each adds
        // its id exactly once.
        body += "  call 타이머(아이디=\"" + id + "\", 매크로=\"기록" + id + "\", 시간=0, 횟수=1)\n";
    }
    vm().vars().set("순서", "");
    runBody(body);
    frames(1);
    std::string expected;
    for (const auto& id : ids) expected += id + ",";
    EXPECT_EQ(var("순서"), vm::Value(expected));
}

TEST_F(TimerTest, StopTimerStopsAnyTimerAndAnUnknownIdDoesNothing) {
    timer("아이디=\"t\", 매크로=\"셈\", 시간=0");
    // This timer is made directly in C++ and has a plain callback instead of a macro, so stopping
    // it shows that the command goes by id alone.
    auto other = kova::Timer::create(api(), std::string("남의"), 0.0, [](kova::Timer&, double) {}, true);
    other->run();
    runBody("  call 타이머종료(아이디=\"없음\")\n  call 타이머종료(아이디=\"남의\")\n");
    EXPECT_EQ(api().FindTimer("남의"), nullptr);
    EXPECT_NE(api().FindTimer("t"), nullptr);
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(TimerTest, AScriptTimerIsStorable) {
    timer("아이디=\"t\", 매크로=\"셈\", 시간=2, 횟수=4");
    auto t = api().FindTimer("t");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, "timerMacro");
    // The macro name is the only thing kept in userdata. Together with the kind it is what a
    // rebuilt timer needs to find its work again.
    EXPECT_EQ(t->userdata, (nlohmann::json{{"call", "셈"}}));
    EXPECT_EQ(t->time, 2);
    // No frame has passed yet, so the remaining count is still the full 4.
    EXPECT_EQ(t->count, 4);
    EXPECT_EQ(t->rep, true);
}

}  // namespace
