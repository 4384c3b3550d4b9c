/*
 * Small modules are registered by name and called, and what ran is read back from the variable
 * log, from the printed messages and from the threads in vm.loops(). A call runs until its thread
 * ends, pauses or fails; a paused thread keeps its frames and goes on from them with resume. The
 * tests follow control through gotos, hyper gotos, nested scripts and returns, then through
 * failures and the limits on depth and steps. The last ones check which macro owns a label, which
 * depends on the order in which macros were first registered.
 */
#include "VmFixture.h"

using vm::Value;

TEST_F(VmFixture, HandlerThatPausesIsRecordedAfterTheCommand) {
    module("s", "body\n  call 로그(v=\"a\")\n  call 멈춤\n  call 로그(v=\"b\")\nend\n");
    vm.call("s");
    EXPECT_EQ(log(), "a");
    ASSERT_EQ(liveThreads(), 1);
    // t refers to the live thread, so it is read before resume lets that thread run to its end.
    const auto& t = *vm.loops()[0];
    ASSERT_EQ(t.frames.size(), 2u);
    EXPECT_EQ(t.frames[1].macro, "멈춤");
    EXPECT_EQ(t.frames[1].index, 2);  // past the handler: a save resumes after the command
    EXPECT_TRUE(t.frames[1].paused);
    EXPECT_EQ(t.frames[0].index, 2);  // the caller is still at its call
    EXPECT_EQ(vm.vars().get("paused"), Value(1));
    vm.resume(1);
    EXPECT_EQ(log(), "a,b");
    EXPECT_EQ(liveThreads(), 0);
}

// The body has no label 멀리, so other is entered at its label: "x" stands before it and is not
// logged. When other ends, control comes back to the instruction after the goto, which logs
// "after".
TEST_F(VmFixture, JumpToALabelOfAnotherMacroIsASubroutine) {
    module("s", "macro other\n  call 로그(v=\"x\")\n  label 멀리\n  call 로그(v=\"far\")\nend\n"
                "body\n  goto 멀리\n  call 로그(v=\"after\")\nend\n");
    vm.call("s");
    EXPECT_EQ(log(), "far,after");
}

TEST_F(VmFixture, ForceReturnWithPendingLabel) {
    // The calling macro handles the label: its own label jumps; another macro's runs as a subroutine.
    module("s", "macro elsewhere\n  label 바깥\n  call 로그(v=\"out\")\nend\n"
                "body\n  call 북마크이동(v=\"안\")\n  call 로그(v=\"skipped\")\n  label 안\n"
                "  call 로그(v=\"in\")\n  call 북마크이동(v=\"바깥\")\n  call 로그(v=\"back\")\nend\n");
    // 안 belongs to the calling body, so control moves there and "skipped" is passed over. 바깥
    // belongs to elsewhere, which runs to its end and returns, so "back" follows "out".
    vm.call("s");
    EXPECT_EQ(log(), "in,out,back");
}

// A goto whose label is found nowhere does nothing, and the next instruction runs.
TEST_F(VmFixture, LabelNoMacroHoldsIsDropped) {
    module("s", "body\n  goto 없음\n  call 로그(v=\"next\")\nend\n");
    vm.call("s");
    EXPECT_EQ(log(), "next");
}

TEST_F(VmFixture, ConditionalJumpsOnlyOnExactlyFalse) {
    struct Case {
        const char* test;
        bool jumps;
    };
    // The number 0 takes the jump just as false does, while empty text and nil do not. This
    // differs from and, or and not, where 0 counts as true. x is unset here and reads as 0, so x
    // == 0 holds and there is no jump.
    const Case cases[] = {
        {"1 == 1", false}, {"1 == 2", true}, {"0", true},        {"5", false},
        {"\"\"", false},   {"nil", false},   {"x == 0", false},  {"1 == \"1\"", true},
        {"\"a\" != \"a\"", true}, {"값(값=0)", true}, {"nil + 1", false},  // a failing test runs the then-branch
    };
    int n = 0;
    for (const auto& c : cases) {
        // The log grows from call to call, so it is emptied to compare the lines of one case only.
        vm.vars().set("log", Value());
        std::string name = "s" + std::to_string(n++);
        module(name, std::string("body\n  if ") + c.test + " else L\n  call 로그(v=\"then\")\n  label L\n  call 로그(v=\"end\")\nend\n");
        vm.call(name);
        EXPECT_EQ(log(), c.jumps ? "end" : "then,end") << c.test;
    }
    EXPECT_TRUE(printedLine("arithmetic"));
}

// The missing call counts as 0, so r becomes 0 + 5 and the log shows 5.
TEST_F(VmFixture, MissingMacroGivesZeroAndTheCallerGoesOn) {
    module("s", "body\n  set r = 없는매크로(a=1) + 5\n  call 로그(v=r)\n  set seen = 없는매크로.a\nend\n");
    vm.call("s");
    EXPECT_TRUE(printedLine("매크로가 존재하지 않습니다...없는매크로"));
    EXPECT_EQ(log(), "5");
    EXPECT_EQ(vm.vars().get("seen"), Value(0));  // neither set nor cleared
}

TEST_F(VmFixture, HyperGotoEndsTheThreadAndStartsOneAtTheLabel) {
    // The final pause keeps the second thread alive, so its entry can still be inspected after the
    // call.
    module("s", "body\n  call 로그(v=\"a\")\n  hyper 다음\n  call 로그(v=\"never\")\n  label 다음\n  call 로그(v=\"b\")\n  call 멈춤\nend\n");
    vm.call("s");
    EXPECT_EQ(log(), "a,b");
    ASSERT_EQ(vm.loops().size(), 1u);  // the first thread ended and its entry was removed
    EXPECT_EQ(vm.loops()[0]->frames[0].macro, "s");
}

TEST_F(VmFixture, HyperGotoLoopDoesNotGrowTheStack) {
    // n is unset at first and reads as 0. Each run of s adds 1, and while n is below 20000 the
    // hyper goto starts a new thread at 처음, which runs s again. At 20000 the test is false,
    // control goes to 끝 and n is logged once. If those threads nested on the native stack, it
    // would grow with each round.
    module("s", "body\n  set n = n + 1\n  if n < 20000 else 끝\n  hyper 처음\n  label 끝\n  call 로그(v=n)\nend\n"
                "macro start\n  label 처음\n  call 스크립트(파일명=\"s\")\nend\n");
    vm.OpenHBX("s");
    vm.call("s");
    EXPECT_EQ(log(), "20000");
}

TEST_F(VmFixture, NestedScriptReturnsToTheCaller) {
    module("inner", "body\n  call 로그(v=\"inner\")\n  call 멈춤\n  return 7\nend\n");
    module("outer", "body\n  set r = 스크립트(파일명=\"inner\")\n  call 로그(v=\"outer\" + r)\nend\n");
    vm.call("outer");
    EXPECT_EQ(log(), "inner");
    const auto& t = *vm.loops()[0];
    ASSERT_EQ(t.frames.size(), 4u);  // outer, 스크립트, inner, 멈춤
    EXPECT_EQ(t.frames[1].macro, "스크립트");
    EXPECT_EQ(t.frames[2].macro, "inner");
    vm.resume(1);
    // The body's value ends 스크립트's action; the macro itself hands back 0.
    EXPECT_EQ(log(), "inner,outer0");
    // raw tells a variable that is gone from one that holds 0; an expression would read 0 in both
    // cases.
    EXPECT_EQ(vm.vars().raw("스크립트.파일명"), nullptr);  // argument cleared at exit
}

// With 실행 set to "아니오" the body of lib is not run, but its macros are registered, so 도움 can be
// called afterwards. The log would begin with "body" otherwise.
TEST_F(VmFixture, ScriptWithoutRunOnlyRegisters) {
    module("lib", "macro 도움\n  call 로그(v=\"help\")\nend\nbody\n  call 로그(v=\"body\")\nend\n");
    module("s", "body\n  call 스크립트(파일명=\"lib\", 실행=\"아니오\")\n  call 도움\nend\n");
    vm.call("s");
    EXPECT_EQ(log(), "help");
}

// Two steps fail in turn: no module is found for the name, and then no macro is registered under
// it. Each prints its own message, and the caller still goes on to log "on".
TEST_F(VmFixture, ScriptOfAMissingModulePrintsBothMessages) {
    module("s", "body\n  call 스크립트(파일명=\"없음.hbx\")\n  call 로그(v=\"on\")\nend\n");
    vm.call("s");
    EXPECT_TRUE(printedLine("module '없음.hbx' not found"));
    EXPECT_TRUE(printedLine("매크로가 존재하지 않습니다...없음.hbx"));
    EXPECT_EQ(log(), "on");
}

// Opening a module again registers its macros again, even if it was opened before. So the second
// opening of load takes close back from save.
TEST_F(VmFixture, ModuleOpenedLastOwnsSharedNames) {
    module("load", "macro close\n  call 로그(v=\"load\")\nend\n");
    module("save", "macro close\n  call 로그(v=\"save\")\nend\n");
    vm.OpenHBX("load");
    vm.OpenHBX("save");
    vm.call("close");
    vm.OpenHBX("load");
    vm.call("close");
    EXPECT_EQ(log(), "save,load");
}

TEST_F(VmFixture, BodyRegisteredUnderTheNameItWasOpenedWith) {
    // 메인.hbx is no key by itself; it is found with "scene/" in front and leads to the module
    // scene/hbx_main. That path also works as a name without a manifest entry, and both names end
    // up with the same code.
    std::map<std::string, std::string> manifest{{"scene/메인.hbx", "scene/hbx_main.hbc"}, {"module/x", "module/x.hbc"},
                                                {"scene/x", "scene/other.hbc"}};
    vm.hooks.lookupFile = [&](const std::string& k) -> std::optional<std::string> {
        auto it = manifest.find(k);
        if (it == manifest.end()) return std::nullopt;
        return it->second;
    };
    module("scene/hbx_main", "body\n  call 로그(v=\"main\")\nend\n");
    module("module/x", "body\n  call 로그(v=\"module\")\nend\n");
    vm.call("메인.hbx");
    vm.call("scene/hbx_main");
    vm.call("x");  // "module/" wins over "scene/"
    EXPECT_EQ(log(), "main,main,module");
    EXPECT_NE(vm.macro("메인.hbx"), nullptr);
    EXPECT_EQ(vm.macro("메인.hbx")->code, vm.macro("scene/hbx_main")->code);
    EXPECT_EQ(vm.macro("메인.hbx")->source.modulePath, "scene/hbx_main");
}

TEST_F(VmFixture, HandlerLookedUpWhenTheMacroRuns) {
    module("s", "body\n  call 로그(v=\"a\")\nend\n");
    vm.call("s");
    // s is already registered and is not opened again, so the new handler can only take effect if
    // T_LOG is looked up at each run. It overwrites log instead of adding to it.
    vm.handlers.set("T_LOG", [](vm::Machine& m) { m.vars().set("log", Value("replaced")); });
    vm.call("s");
    EXPECT_EQ(log(), "replaced");
    vm.handlers.erase("T_LOG");
    vm.call("s");
    EXPECT_TRUE(printedLine("attempt to call a nil value (global 'T_LOG')"));
}

TEST_F(VmFixture, ArgumentsSetBeforeEntryAndClearedAfter) {
    // The value of b is a call itself, so 값 has to finish before m is entered. Once m has ended
    // m.a is gone, and after becomes 0.
    module("s", "macro m\n  call 로그(v=m.a + m.b)\nend\n"
                "body\n  call m(a=\"x\", b=값(값=\"y\"))\n  set after = m.a\nend\n");
    vm.call("s");
    EXPECT_EQ(log(), "xy");
    EXPECT_EQ(vm.vars().get("after"), Value(0));
}

// none has no return, so b must be 0 and not the 7 left by r7. For c, the "v" of the first call
// has to be kept while r7 runs, giving "v" + 7 = "v7".
TEST_F(VmFixture, ReturnValuesAreReadAndResetAtEveryMacroEnd) {
    module("s", "macro r7\n  return 7\n  call 로그(v=\"never\")\nend\n"
                "macro none\n  call 로그(v=\"n\")\nend\n"
                "body\n  set a = r7()\n  set b = none()\n  set c = 값(값=\"v\") + r7()\nend\n");
    vm.call("s");
    EXPECT_EQ(vm.vars().get("a"), Value(7));
    EXPECT_EQ(vm.vars().get("b"), Value(0));
    EXPECT_EQ(vm.vars().get("c"), Value("v7"));
    EXPECT_EQ(log(), "n");
}

// The argument is computed before 로그 is entered, and a failure there stops the thread for good. It
// stays in the list, alive but marked as failed, and resume only prints a message. log was never
// written, so raw finds nothing.
TEST_F(VmFixture, FailureInAnArgumentActionFailsTheThread) {
    module("s", "body\n  call 로그(v=nil + 1)\n  call 로그(v=\"never\")\nend\n");
    vm.call("s");
    ASSERT_EQ(vm.loops().size(), 1u);
    const auto& t = *vm.loops()[0];
    EXPECT_TRUE(t.failed);
    EXPECT_TRUE(t.alive);
    EXPECT_TRUE(printedLine("arithmetic"));
    vm.resume(1);
    EXPECT_TRUE(printedLine("failed and cannot go on"));
    EXPECT_EQ(vm.vars().raw("log"), nullptr);
}

// Unlike a failure in an argument, one in a set is printed and skipped over.
TEST_F(VmFixture, FailureInABodyIsPrintedAndTheThreadGoesOn) {
    module("s", "body\n  set x = nil * 2\n  call 로그(v=\"on\")\nend\n");
    vm.call("s");
    // The failing set is on the second line of the text given above; the reported number also
    // counts the module's header line.
    EXPECT_TRUE(printedLine("s (line 3)") || printedLine("line 3"));
    EXPECT_EQ(log(), "on");
}

// again calls itself without ever returning, so each call adds a frame until the depth limit fails
// the thread.
TEST_F(VmFixture, RunawayRecursionIsCappedAndFailsTheThread) {
    module("s", "macro again\n  call again\nend\nbody\n  call again\nend\n");
    vm.call("s");
    EXPECT_TRUE(printedLine("nested too deeply"));
    EXPECT_TRUE(vm.loops()[0]->failed);
}

// No macro is called here, but a jump to another macro's label runs it as a subroutine. So a and b
// keep adding frames as they jump to each other, and the depth limit applies as it does to
// recursion.
TEST_F(VmFixture, CrossMacroJumpLoopIsCapped) {
    module("s", "macro a\n  label 가\n  goto 나\nend\nmacro b\n  label 나\n  goto 가\nend\nbody\n  goto 가\nend\n");
    vm.call("s");
    EXPECT_TRUE(printedLine("nested too deeply"));
}

// A goto within its own macro adds no frame, so the depth limit would not catch this loop. The
// count of steps since the last pause does.
TEST_F(VmFixture, LoopWithoutAPauseIsStoppedNotAFrozenPlayer) {
    vm.maxStepsWithoutPause = 10000;
    module("s", "body\n  label 돌기\n  goto 돌기\nend\n");
    vm.call("s");
    EXPECT_TRUE(printedLine("without pausing"));
    EXPECT_TRUE(vm.loops()[0]->failed);
}

TEST_F(VmFixture, EndlessHyperGotoChainIsStopped) {
    // Each thread takes very few steps before it ends, so the limit is reached only if the count
    // carries over from one thread to the next.
    vm.maxStepsWithoutPause = 10000;
    module("s", "body\n  hyper 없음\nend\n");  // no macro holds the label: each new thread starts "s" again
    vm.call("s");
    EXPECT_TRUE(printedLine("without pausing"));
}

TEST_F(VmFixture, LabelSearchFollowsRegistrationOrder) {
    module("first", "macro a\n  label L\n  call 로그(v=\"a\")\nend\n");
    module("second", "macro b\n  label L\n  call 로그(v=\"b\")\nend\n");
    module("s", "body\n  goto L\nend\n");
    vm.OpenHBX("first");
    vm.OpenHBX("second");
    vm.OpenHBX("first");  // re-registration keeps a's place ahead of b
    vm.call("s");
    EXPECT_EQ(log(), "a");
}

// With an empty label the new thread begins at the first instruction of s. The first thread stays
// paused beside it, which makes two entries.
TEST_F(VmFixture, GotoBookmarkNewCallWithoutALabelStartsTheMacroAgain) {
    module("s", "body\n  call 로그(v=\"start\")\n  call 멈춤\nend\n");
    vm.call("s");
    vm.GotoBookmarkNewCall("");
    EXPECT_EQ(log(), "start,start");
    EXPECT_EQ(vm.loops().size(), 2u);
}

TEST_F(VmFixture, LabelOwnerIsTheFirstMacroInRegistrationOrderThatHoldsIt) {
    module("mod-a", "macro a\n  label L\n  call 로그(v=\"a\")\nend\n");
    module("mod-b", "macro b\n  label L\n  call 로그(v=\"b\")\nend\n");
    // This module also defines macro a, but with M as its only label. Opening it replaces a's
    // label table, so a no longer holds L.
    module("mod-a-without", "macro a\n  label M\n  call 로그(v=\"a-\")\nend\n");
    module("probe", "body\n  goto L\nend\n");
    struct Case {
        std::vector<std::string> opened;
        std::string owner;  // empty: no macro holds the label
    };
    const Case cases[] = {
        {{"a", "b"}, "a"},
        {{"b", "a"}, "b"},
        {{"a", "b", "a"}, "a"},                     // re-registration keeps a's place ahead of b
        {{"a", "b", "a-without"}, "b"},             // a's new table dropped the label
        {{"a", "b", "a-without", "a"}, "a"},        // and a takes it back at its old place
        {{"a-without", "b", "a"}, "a"},             // a's place is where it was first registered
        {{"b", "a", "b"}, "b"},
        {{"a-without"}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        std::string what;
        for (const auto& m : c.opened) what += m + " ";
        // init drops the macros of the previous case, otherwise their places in the order would
        // decide this one too. libdef.hbx has to be opened again after it.
        vm.init();
        vm.OpenHBX("libdef.hbx");
        for (const auto& m : c.opened) vm.OpenHBX("mod-" + m);
        auto owner = vm.findLabelOwner("L");
        EXPECT_EQ(owner ? owner->first : "", c.owner) << what;
        vm.vars().set("log", Value());
        vm.call("probe");
        EXPECT_EQ(vm.vars().get("log"), c.owner.empty() ? Value() : Value(c.owner)) << what;
        vm.vars().set("log", Value());
        vm.GotoBookmarkNewCall("L");  // from no current macro: the owner, or nothing to start
        if (!c.owner.empty()) {
            EXPECT_EQ(log(), c.owner) << what;
        }
    }
}

TEST_F(VmFixture, LabelTablesSetDirectlyAreIndexedToo) {
    vm.setLabels("x", std::make_shared<const vm::LabelTable>(vm::LabelTable{{"L", 2}, {"L", 3}, {"K", 4}}));
    vm.setLabels("y", std::make_shared<const vm::LabelTable>(vm::LabelTable{{"L", 5}}));
    EXPECT_EQ(vm.findLabelOwner("L"), std::make_pair(std::string("x"), 2));  // the first entry of a table
    vm.setLabels("x", std::make_shared<const vm::LabelTable>(vm::LabelTable{{"K", 4}}));
    EXPECT_EQ(vm.findLabelOwner("L"), std::make_pair(std::string("y"), 5));
    vm.setLabels("x", nullptr);
    EXPECT_EQ(vm.findLabelOwner("K"), std::nullopt);
    EXPECT_EQ(vm.labels("x"), nullptr);
    // bookmark looks in the table of the given macro first, then takes the first macro that holds
    // the label, and otherwise gives the start of the given macro. K has no holder left, hence z
    // at 1.
    EXPECT_EQ(vm.bookmark("y", "L"), std::make_pair(std::string("y"), 5));
    EXPECT_EQ(vm.bookmark("z", "K"), std::make_pair(std::string("z"), 1));
    EXPECT_EQ(vm.bookmark("z", "L"), std::make_pair(std::string("y"), 5));
    // A label that many macros hold: each finds its own, any other macro the first holder.
    for (int i = 0; i < 8; ++i)
        vm.setLabels("m" + std::to_string(i), std::make_shared<const vm::LabelTable>(vm::LabelTable{{"S", 10 + i}}));
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(vm.bookmark("m" + std::to_string(i), "S"), std::make_pair("m" + std::to_string(i), 10 + i));
    EXPECT_EQ(vm.bookmark("z", "S"), std::make_pair(std::string("m0"), 10));
    // Without a table m0 holds nothing, so even a lookup from m0 goes to the next holder in order,
    // m1 at 11.
    vm.setLabels("m0", nullptr);
    EXPECT_EQ(vm.bookmark("m0", "S"), std::make_pair(std::string("m1"), 11));
}
