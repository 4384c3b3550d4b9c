/*
 * Runs small scripts on the machine and checks how their threads pause, sleep, resume, end and
 * jump to labels. A test loads source with module(), starts a thread with vm.call, then drives it
 * with vm.resume or with vm.update, which advances game time. The scripts record progress through
 * 로그, so log() shows which commands ran and in what order. Thread indices count from 1 while the
 * loops() vector counts from 0, so loops()[1] is thread 2.
 */
#include "VmFixture.h"

using vm::Value;

TEST_F(VmFixture, ThreadIndicesStayStableAndEndedTailsAreRemoved) {
    module("w", "body\n  call 멈춤\nend\n");
    vm.call("w");
    vm.call("w");
    vm.call("w");
    ASSERT_EQ(vm.loops().size(), 3u);
    // Thread 2 ends while thread 3 is still alive, so its dead entry must stay: removing it would
    // shift thread 3 to another index.
    vm.resume(2);
    EXPECT_FALSE(vm.loops()[1]->alive);
    EXPECT_EQ(vm.loops().size(), 3u);
    vm.call("w");
    EXPECT_EQ(vm.currentLoopIdx(), 4);
    // Ending 3 changes nothing in the list's length while 4 lives. Ending 4 leaves 2, 3 and 4 all
    // dead at the tail, so they go together and the next call gets index 2.
    vm.resume(3);
    vm.resume(4);
    EXPECT_EQ(vm.loops().size(), 1u);
    vm.call("w");
    EXPECT_EQ(vm.currentLoopIdx(), 2);
}

TEST_F(VmFixture, SleepCountsDownAndZeroMeansNextUpdate) {
    module("s", "body\n  call 대기(시간=0)\n  call 로그(v=\"a\")\n  call 대기(시간=0.5)\n  call 로그(v=\"b\")\nend\n");
    vm.call("s");
    EXPECT_EQ(vm.vars().raw("log"), nullptr);
    vm.update(1.0 / 60);
    EXPECT_EQ(log(), "a");
    // These 29 steps add up to about 0.483 s, just short of the 0.5 s sleep that began when "a"
    // was logged. The next step reaches it, and the extra 1e-9 keeps rounding from deciding the
    // result.
    for (int i = 0; i < 29; ++i) vm.update(1.0 / 60);
    EXPECT_EQ(log(), "a");
    vm.update(1.0 / 60 + 1e-9);
    EXPECT_EQ(log(), "a,b");
}

TEST_F(VmFixture, EarlyResumeClearsTheRemainingSleep) {
    module("s", "body\n  call 대기(시간=1)\n  call 로그(v=\"a\")\n  call 멈춤\n  call 로그(v=\"b\")\nend\n");
    vm.call("s");
    vm.resume(1);  // a click cuts the sleep short
    EXPECT_EQ(log(), "a");
    // Two seconds pass here, longer than the original one-second sleep, so a leftover timer would
    // show up as "b".
    for (int i = 0; i < 120; ++i) vm.update(1.0 / 60);
    EXPECT_EQ(log(), "a");  // the later click wait is not ended by the old sleep
}

TEST_F(VmFixture, StopReturnsTheCallingThreadAndResumeGoesOnAfterTheCommand) {
    module("w", "body\n  call 멈춤\nend\n");
    module("s", "body\n  call 로그(v=\"1\")\n  call 멈춤\n  call 로그(v=\"2\")\nend\n");
    vm.call("w");
    vm.call("s");
    // "paused" holds the index of the thread that 멈춤 stopped: "w" took 1, so "s" is 2.
    EXPECT_EQ(vm.vars().get("paused"), Value(2));
    vm.resume(2);
    EXPECT_EQ(log(), "1,2");
}

TEST_F(VmFixture, ThreadStartedFromAHandlerLeavesTheCallerCurrent) {
    module("other", "body\n  call 멈춤\nend\n");
    module("s", "body\n  call 새스레드(v=\"other\")\n  call 멈춤\n  call 로그(v=\"s\")\nend\n");
    vm.call("s");
    ASSERT_EQ(vm.loops().size(), 2u);
    // The pause after the nested start must pause "s" (thread 1), not "other".
    EXPECT_EQ(vm.vars().get("paused"), Value(1));
    EXPECT_TRUE(vm.loops()[0]->frames.back().paused);
    vm.resume(1);
    EXPECT_EQ(log(), "s");
}

TEST_F(VmFixture, ResumingTheExecutingThreadOnlySetsItsRunningFlag) {
    // The handler stops and resumes its own thread while that thread is still executing. The
    // resume reports that it is running already, and the script goes on to log "on" exactly once.
    vm.handlers.set("T_SELF", [](vm::Machine& m) {
        int i = m.stop();
        m.resume(i);
    });
    module("s", "macro self\n  handler T_SELF\nend\nbody\n  call self\n  call 로그(v=\"on\")\nend\n");
    vm.call("s");
    EXPECT_TRUE(printedLine("is running already"));
    EXPECT_EQ(log(), "on");
}

TEST_F(VmFixture, StaleThreadRefDoesNotResumeANewerThread) {
    module("w", "body\n  call 멈춤\n  call 로그(v=\"woke\")\nend\n");
    vm.call("w");
    vm::ThreadRef old = vm.refOf(1);  // what a holder of index 1 keeps
    EXPECT_EQ(old.serial, vm.currentRef().serial);
    vm.resume(1);  // ends; entry 1 is free again
    // The first resume logged "woke", so the log is emptied to make the next check see only what
    // the stale reference does.
    vm.vars().set("log", Value());
    vm.call("w");  // a newer thread at index 1
    ASSERT_EQ(vm.currentLoopIdx(), 1);
    // The old reference still names index 1, but its serial belongs to the ended thread, so the
    // newer thread there stays paused.
    vm.resume(old);
    EXPECT_EQ(vm.vars().raw("log"), nullptr);
    vm.resume(vm.currentRef());
    EXPECT_EQ(log(), "woke");
}

TEST_F(VmFixture, GotoBookmarkResumesAPausedThreadAtTheLabel) {
    module("s", "body\n  call 멈춤\n  call 로그(v=\"skipped\")\n  label 여기\n  call 로그(v=\"here\")\nend\n");
    vm.call("s");
    vm.GotoBookmark("여기");
    // The paused command's macro handles the label first: "s" runs from it as a subroutine,
    // then the command ends and "s" goes on after it.
    EXPECT_EQ(log(), "here,skipped,here");
}

TEST_F(VmFixture, GotoBookmarkNewCallPicksTheMacro) {
    module("s", "body\n  call 멈춤\n  label 여기\n  call 로그(v=\"here\")\nend\n");
    module("o", "macro other\n  label 저기\n  call 로그(v=\"there\")\nend\n");
    // Opening "o" makes its label findable without running anything from it.
    vm.OpenHBX("o");
    vm.call("s");
    vm.GotoBookmarkNewCall("여기");
    vm.GotoBookmarkNewCall("저기");
    EXPECT_EQ(log(), "here,there");
    // The two new calls left "s" paused at index 1. With the log emptied, the single "here" below
    // can come only from its own resume.
    vm.vars().set("log", Value());
    vm.resume(1);  // "s" itself goes on after its pause
    EXPECT_EQ(log(), "here");
}

TEST_F(VmFixture, ReturnValueOnThreadAndMissingIndexFail) {
    module("s", "body\n  set r = 멈춤()\nend\n");
    vm.call("s");
    // The value has to be set before the resume, because the assignment to r completes as soon as
    // the thread goes on.
    vm.returnValueOnThread(Value("answer"), 1);
    vm.resume(1);
    EXPECT_EQ(vm.vars().get("r"), Value("answer"));
    EXPECT_THROW(vm.returnValueOnThread(Value(1), 9), vm::ScriptError);
    EXPECT_THROW(vm.resumeAndGoBookmark(9, "x"), vm::ScriptError);
    vm.resume(9);  // does nothing
}

TEST_F(VmFixture, AwakeInstallsTheFrameEntryOnce) {
    int installs = 0;
    vm.hooks.installFrameEntry = [&] { ++installs; };
    vm.Awake();
    vm.Awake();
    EXPECT_EQ(installs, 1);
    EXPECT_TRUE(printedLine("HobXVM:Awake() called"));
}

TEST_F(VmFixture, FrameEntryFlushesAtMostOnceASecond) {
    int flushes = 0;
    vm.hooks.VarFlush = [&] { ++flushes; };
    // 185 frames make about 3.08 s. The range of 2 to 3 flushes leaves room for when the first one
    // falls and for rounding.
    for (int i = 0; i < 60 * 3 + 5; ++i) vm.frameEntry(1.0 / 60);
    EXPECT_GE(flushes, 2);
    EXPECT_LE(flushes, 3);
}

TEST_F(VmFixture, PersistentAssignmentCallsVarSaveOnlyOnChange) {
    std::vector<std::string> saved;
    vm.hooks.VarSave = [&](const std::string& n, const Value& v) { saved.push_back(n + "=" + v.toText()); };
    // The repeated 1 is not saved again, and "plain" is not saved at all because it lacks the $
    // prefix.
    module("s", "body\n  set $bgm = 1\n  set $bgm = 1\n  set $bgm = 0.5\n  set plain = 3\nend\n");
    vm.call("s");
    EXPECT_EQ(saved, (std::vector<std::string>{"$bgm=1", "$bgm=0.5"}));
}

TEST_F(VmFixture, StopAfterTheCurrentThreadEndedGivesNoIndex) {
    module("w", "body\n  call 멈춤\n  call 로그(v=\"woke\")\nend\n");
    module("s", "body\n  call 로그(v=\"s\")\nend\n");
    vm.call("w");
    vm.call("s");  // ends at once: the current thread is no longer in the list
    ASSERT_EQ(vm.currentLoopIdx(), std::nullopt);
    // Index 0 belongs to no thread. Had stop() returned the 2 that "s" used, the resume below
    // would wake the newer "w".
    int index = vm.stop();
    EXPECT_EQ(index, 0);
    vm.call("w");  // a newer thread takes index 2
    ASSERT_EQ(vm.currentLoopIdx(), 2);
    vm.vars().set("log", Value());
    vm.resume(index);
    EXPECT_EQ(vm.vars().raw("log"), nullptr);
}

TEST_F(VmFixture, ResumingTheExecutingThreadClearsItsSleepToo) {
    vm.handlers.set("T_NAP", [](vm::Machine& m) {
        m.sleep(1);
        m.resume(*m.currentLoopIdx());  // goes on at once
    });
    module("s", "macro nap\n  handler T_NAP\nend\n"
                "body\n  call nap\n  call 로그(v=\"a\")\n  call 멈춤\n  call 로그(v=\"b\")\nend\n");
    vm.call("s");
    EXPECT_EQ(log(), "a");
    for (int i = 0; i < 120; ++i) vm.update(1.0 / 60);
    EXPECT_EQ(log(), "a");  // the click wait is not ended by the cancelled sleep
}

TEST_F(VmFixture, RunOfAThreadReportsHowItStopped) {
    struct Case {
        const char* body;
        vm::RunResult result;
    };
    const Case cases[] = {
        {"  call 로그(v=\"a\")\n", vm::RunResult::Ended},
        {"  call 멈춤\n", vm::RunResult::Suspended},
        {"  text \"x\"\n", vm::RunResult::Failed},  // no text window to write into
        {"  hyper 다시\n  label 다시\n  call 멈춤\n", vm::RunResult::Suspended},  // the thread the hyper-goto started
        {"  hyper 유령라벨\n", vm::RunResult::Ended},  // its owner has no macro and no module
    };
    // Makes the label known while its owner "유령" has no module behind it, which the last case
    // needs.
    vm.setLabels("유령", std::make_shared<const vm::LabelTable>(vm::LabelTable{{"유령라벨", 1}}));
    int n = 0;
    for (const auto& c : cases) {
        std::string name = "r" + std::to_string(n++);
        module(name, std::string("body\n") + c.body + "end\n");
        vm.OpenHBX(name);
        auto t = vm.newThread(name);
        // The frame is built by hand so that startRestoredThread runs the thread and hands back
        // its result.
        vm::Frame f;
        f.macro = name;
        f.code = vm.macro(name)->code;
        t->frames.push_back(std::move(f));
        EXPECT_EQ(vm.startRestoredThread(t), c.result) << c.body;
    }
}

TEST_F(VmFixture, SleepEndsAtTheFirstStepWhoseGameTimeReachesIt) {
    struct Case {
        double seconds, step;
        int steps;
    };
    // A sleep that is a whole number of steps must not take one more through rounding: 0.1 s at
    // 1/60 is 6 steps, not 7.
    const Case cases[] = {
        {0.1, 1.0 / 60, 6}, {1.0, 1.0 / 60, 60}, {0.05, 1.0 / 60, 3}, {0.25, 1.0 / 30, 8},  // 7.5 steps round up
        {0.5, 0.1, 5},      {2.0, 1.0 / 60, 120},
    };
    int n = 0;
    for (const auto& c : cases) {
        vm.vars().set("log", Value());
        std::string name = "s" + std::to_string(n++);
        module(name, "body\n  call 대기(시간=" + vm::numberText(c.seconds) + ")\n  call 로그(v=\"woke\")\nend\n");
        vm.call(name);
        int steps = 0;
        // The cap ends the loop if the thread never wakes, so the case fails instead of hanging.
        while (vm.vars().raw("log") == nullptr && steps < 1000) {
            vm.update(c.step);
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << c.seconds << " s in steps of " << c.step;
    }
}

TEST_F(VmFixture, RepeatingSleepWakesOnTimeForAMinute) {
    module("s", "body\n  set wakes = 0\n  label 돌기\n  call 대기(시간=0.1)\n  set wakes = wakes + 1\n  goto 돌기\nend\n");
    vm.call("s");
    // 3600 steps make 60 s, and a wake every 6 steps gives 600. If each sleep ran one step late,
    // only 514 would fit.
    for (int i = 0; i < 60 * 60; ++i) vm.update(1.0 / 60);
    EXPECT_EQ(vm.vars().get("wakes"), Value(600));
}
