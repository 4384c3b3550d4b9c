/*
 * Saves a machine's script threads and variables, restores them and checks that the scripts go on
 * as if nothing had happened. capture turns the state into JSON; restore sends it through text,
 * runs vm.init() and applies it with setState. Scripts leave their trace in the "log" variable,
 * which is saved with the others, so comparing logs compares whole runs. Thread numbers given to
 * resume start at 1, while loops() is indexed from 0. Other tests cover states that must be
 * refused before the running threads are touched, and the order in which restored threads are made
 * and run.
 */
#include "VmFixture.h"

#include "vm/VmState.h"
#include "vm/values/ValueJson.h"

using vm::Value;

namespace {

// The talk-macro shape: a scene body run by "스크립트" calls 토크, which waits on a click.
constexpr const char* kStory = R"(macro 토크
  call 로그(v="say:" + 토크.대사)
  call 멈춤
  call 로그(v="after:" + 토크.대사)
end
macro 갈래
  label 바깥
  call 로그(v="sub")
  call 멈춤
  call 로그(v="sub-end")
end
body
  call 로그(v="start")
  call 토크(대사="하나")
  set r = 값(값="a") + 멈춤()
  call 로그(v="r=" + r)
  if 0 else 바깥
  call 로그(v="back")
  call 토크(대사="둘")
end
)";

struct StateTest : VmFixture {
    StateTest() {
        module("story", std::string("#hbc 1\n") + kStory);
        files["story"] = std::string("#hbc 1\n") + kStory;
        module("top", "body\n  call 스크립트(파일명=\"story\")\n  call 로그(v=\"top-end\")\nend\n");
    }
    // Resumes thread 1 until no thread is alive; counts the clicks.
    void clickThrough(int max = 20) {
        // The bound keeps a thread that fails to end from hanging the test.
        for (int i = 0; i < max && liveThreads() > 0; ++i) vm.resume(1);
    }
    nlohmann::json capture() { return vm::stateToJson(vm::getState(vm).first); }
    void restore(const nlohmann::json& j) {
        // Dumping and parsing again makes sure that nothing survives a restore merely because it
        // was still in memory.
        auto parsed = vm::stateFromJson(nlohmann::json::parse(j.dump()));
        ASSERT_TRUE(std::holds_alternative<vm::VmState>(parsed)) << std::get<std::string>(parsed);
        vm.init();
        auto r = vm::setState(vm, std::get<vm::VmState>(parsed));
        ASSERT_TRUE(r.ok()) << r.error;
    }
};

}  // namespace

TEST_F(StateTest, EverySavePointResumesExactlyAsAnUninterruptedRun) {
    vm.call("top");
    clickThrough();
    const std::string whole = log();
    // The story pauses four times: in the first 토크, in the set line, in 갈래 and in the second 토크.
    // 멈춤 gives a value that counts as 0, hence "a" + 0 = "a0".
    ASSERT_EQ(whole, "start,say:하나,after:하나,r=a0,sub,sub-end,back,say:둘,after:둘,top-end");

    // Save after each click in turn, restore, and finish: the log must come out the same.
    for (int clicks = 0; clicks < 4; ++clicks) {
        vm.vars().set("log", Value());
        vm.call("top");
        for (int i = 0; i < clicks; ++i) vm.resume(1);
        std::string before = log();
        nlohmann::json saved = capture();
        restore(saved);
        // Taking down the old thread and rebuilding the new one must not run a script line; either
        // would lengthen the log.
        EXPECT_EQ(log(), before) << "the unwinding ran script code, after " << clicks << " clicks";
        ASSERT_EQ(liveThreads(), 1);
        EXPECT_TRUE(vm.loops()[0]->frames.back().paused);
        clickThrough();
        EXPECT_EQ(log(), whole) << "after " << clicks << " clicks";
    }
}

TEST_F(StateTest, PausedInsideASceneAndATalkMacroComesBackThere) {
    vm.call("top");
    nlohmann::json saved = capture();
    const auto& frames = saved["loops"][0]["frames"];
    ASSERT_EQ(frames.size(), 5u);  // top, 스크립트, story, 토크, 멈춤
    EXPECT_EQ(frames[1]["macro"], "스크립트");
    EXPECT_EQ(frames[3]["macro"], "토크");
    EXPECT_EQ(frames[4]["index"], 2);  // after the handler: it must not run again
    restore(saved);
    EXPECT_EQ(vm.vars().get("토크.대사"), Value("하나"));  // argument variables come back with the variables
    vm.resume(1);
    EXPECT_EQ(log(), "start,say:하나,after:하나");
}

TEST_F(StateTest, SavedInTheSecondArgumentActionKeepsTheFirstResult) {
    vm.call("top");
    vm.resume(1);  // now paused in 멈춤, the second action of "set r = 값(..) + 멈춤()"
    nlohmann::json saved = capture();
    const auto& story = saved["loops"][0]["frames"][2];
    EXPECT_EQ(story["phase"], "action");
    // Both actions have begun, so the index stands at 2, but just the first has a result.
    // Restoring has to keep that "a" and wait for the second, not evaluate 값 again.
    EXPECT_EQ(story["argIndex"], 2);
    EXPECT_EQ(story["results"][0], "a");
    restore(saved);
    vm.resume(1);
    EXPECT_NE(log().find("r=a0"), std::string::npos);
}

TEST_F(StateTest, SavedInsideALabelSubroutineResumesInsideIt) {
    vm.call("top");
    vm.resume(1);
    vm.resume(1);  // the else-label took the thread into 갈래 as a subroutine
    nlohmann::json saved = capture();
    const auto& story = saved["loops"][0]["frames"][2];
    EXPECT_EQ(story["phase"], "label");
    restore(saved);
    // Clearing the log after the restore leaves just what runs from here on, so a repeated "sub"
    // would show.
    vm.vars().set("log", Value());
    clickThrough();
    EXPECT_EQ(log(), "sub-end,back,say:둘,after:둘,top-end");
}

TEST_F(StateTest, ForceReturnRedirectIntoAnotherMacroSurvivesASave) {
    module("r", "macro elsewhere\n  label 저기\n  call 멈춤\n  call 로그(v=\"there\")\nend\n"
                "body\n  call 북마크이동(v=\"저기\")\n  call 로그(v=\"back\")\nend\n");
    vm.call("r");
    nlohmann::json saved = capture();
    // The jump leaves the body's own frame in the label phase; it has to come back there for
    // "back" to run once the label's macro ends.
    EXPECT_EQ(saved["loops"][0]["frames"][0]["phase"], "label");
    restore(saved);
    vm.resume(1);
    EXPECT_EQ(log(), "there,back");
}

TEST_F(StateTest, SleepingThreadKeepsItsRemainingSleep) {
    module("z", "body\n  call 대기(시간=1)\n  call 로그(v=\"awake\")\nend\n");
    vm.call("z");
    for (int i = 0; i < 30; ++i) vm.update(1.0 / 60);
    // Thirty frames of 1/60 s have used half of the one-second sleep, so half a second must be
    // left in the saved state.
    restore(capture());
    for (int i = 0; i < 29; ++i) vm.update(1.0 / 60);
    // 30 + 29 = 59 frames, still short of a second. Two more make 61, past the end even if the
    // sums are slightly off. A restore that began the sleep afresh would still be waiting then.
    EXPECT_EQ(vm.vars().raw("log"), nullptr);
    for (int i = 0; i < 2; ++i) vm.update(1.0 / 60);
    EXPECT_EQ(log(), "awake");
}

TEST_F(StateTest, ThreadThatSavedGoesOnAtOnceAfterTheSaveCommand) {
    nlohmann::json saved;
    vm.handlers.set("T_SAVE", [&](vm::Machine& m) { saved = vm::stateToJson(vm::getState(m).first); });
    module("s", "macro 저장\n  handler T_SAVE\nend\nbody\n  call 로그(v=\"before\")\n  call 저장\n  call 로그(v=\"after\")\nend\n");
    vm.call("s");
    // The save is taken from inside the thread, so it is marked running. That mark makes setState
    // carry on with it without a resume.
    EXPECT_EQ(saved["loops"][0]["running"], true);
    vm.vars().set("log", Value());
    restore(saved);
    EXPECT_EQ(log(), "before,after");  // the log comes back with the variables, then the thread goes on
}

TEST_F(StateTest, SeveralThreadsWithTriggersDefaultsAndTheThreadMap) {
    // A trigger's function cannot be stored, so the state holds the JSON beside it and this hook
    // turns that back into a function. Returning nullopt means the JSON describes no known action.
    vm.hooks.makeTriggerAction = [this](const nlohmann::json& stored) -> std::optional<vm::TriggerAction> {
        if (!stored.is_string()) return std::nullopt;
        std::string tag = stored.get<std::string>();
        return vm::TriggerAction{[this, tag] { vm.vars().set("fired", Value(vm.vars().get("fired").toText() + tag)); },
                                 stored};
    };
    module("w", "body\n  call 멈춤\n  call 로그(v=\"w\")\nend\n");
    vm.call("w");
    vm.call("w");
    vm.call("w");
    vm.resume(2);  // ended between two live threads
    auto tA = *vm.hooks.makeTriggerAction("A");
    auto tB = *vm.hooks.makeTriggerAction("B");
    vm.vars().registVariableTrigger("ta", "watched", tA);
    vm.vars().registVariableTrigger("tb", "watched", tB);
    vm.vars().set("___기본", Value("d"));
    vm.vars().set("$persist", Value(1));

    auto [state, map] = vm::getState(vm);
    // For each old thread the map gives its position in the saved list, or -1 if it was not saved.
    // Thread 2 had ended, so thread 3 moves up to position 2.
    EXPECT_EQ(map, (std::vector<int>{1, -1, 2}));
    EXPECT_EQ(state.loops.size(), 2u);
    // "$" variables stay out of the state, so loading an old save cannot turn them back; the check
    // further down finds "$persist" still at 1.
    for (const auto& [k, v] : state.vg) EXPECT_NE(k, "$persist");

    nlohmann::json j = vm::stateToJson(state);
    auto parsed = vm::stateFromJson(j);
    vm.init();
    // A nil value prints as "nil", so without an empty text here the first trigger would produce
    // "nilA".
    vm.vars().set("fired", Value(""));
    // The 2 and 1 are positions in the saved list; r.a and r.b give the thread numbers these now
    // have in the machine.
    auto r = vm::setState(vm, std::get<vm::VmState>(parsed), 2, 1);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.a, 2);
    EXPECT_EQ(r.b, 1);
    // Reading a name without a value falls back to the one stored under "___" plus that name, and
    // this fallback has to survive the restore.
    EXPECT_EQ(vm.vars().get("기본"), Value("d"));
    EXPECT_EQ(vm.vars().get("$persist"), Value(1));
    vm.vars().set("watched", Value(1));
    EXPECT_EQ(vm.vars().get("fired"), Value("AB"));  // trigger order kept
    vm.vars().set("log", Value());
    vm.resume(1);
    vm.resume(2);
    EXPECT_EQ(log(), "w,w");
}

TEST_F(StateTest, FailedThreadsAreNeitherSavedNorUnwound) {
    // Adding 1 to nil is a script error, which leaves the thread marked as failed instead of
    // ended.
    module("f", "body\n  call 로그(v=nil + 1)\nend\n");
    module("w", "body\n  call 멈춤\nend\n");
    vm.call("f");
    vm.call("w");
    auto [state, map] = vm::getState(vm);
    EXPECT_EQ(map, (std::vector<int>{-1, 1}));
    vm.init();
    ASSERT_TRUE(vm::setState(vm, state).ok());
    ASSERT_EQ(vm.loops().size(), 2u);  // the failed entry stays where it was
    EXPECT_TRUE(vm.loops()[0]->failed);
    EXPECT_EQ(vm.loops()[1]->macro, "w");
}

TEST_F(StateTest, RestoreFromInsideAThreadIsRefused) {
    std::string error;
    // getState works inside a handler, but setState would have to tear down the very thread it was
    // called from, so it returns an error.
    vm.handlers.set("T_LOAD", [&](vm::Machine& m) { error = vm::setState(m, vm::getState(m).first).error; });
    module("s", "macro 불러오기\n  handler T_LOAD\nend\nbody\n  call 불러오기\nend\n");
    vm.call("s");
    EXPECT_NE(error.find("inside a running script thread"), std::string::npos);
}

TEST_F(StateTest, ValuesRoundTripExactly) {
    vm.vars().set("num", Value(0.1));
    vm.vars().set("numtext", Value("5"));
    vm.vars().set("yes", Value(true));
    vm.vars().set("no", Value(false));
    vm.vars().set("bytes", Value(std::string("\xed\x95", 2)));
    vm.vars().set("inf", Value(1.0 / 0.0));
    vm.vars().set("\xff" "name", Value("x"));
    // The first action gives nil and the second pauses, so the saved frame holds one result that
    // is nil. Dropping it would shift the later results by one.
    module("s", "body\n  set r = 값(값=nil) + 멈춤()\nend\n");
    vm.call("s");
    nlohmann::json j = capture();
    // dump throws on invalid UTF-8, so the cut bytes and the FF name must already be encoded when
    // capture returns.
    std::string text = j.dump();
    restore(j);
    // Capturing again must give the same text; a value whose kind or spelling changed on the way
    // would show here.
    EXPECT_EQ(capture().dump(), text);
    EXPECT_EQ(*vm.vars().raw("num"), Value(0.1));
    EXPECT_EQ(*vm.vars().raw("numtext"), Value("5"));
    EXPECT_EQ(*vm.vars().raw("no"), Value(false));
    EXPECT_EQ(*vm.vars().raw("bytes"), Value(std::string("\xed\x95", 2)));
    EXPECT_EQ(*vm.vars().raw("inf"), Value(1.0 / 0.0));
    EXPECT_EQ(*vm.vars().raw("\xff" "name"), Value("x"));
    const auto& f = vm.loops()[0]->frames[0];
    ASSERT_EQ(f.results.size(), 1u);  // a gap stays a gap
    EXPECT_TRUE(f.results[0].isNil());
}

TEST_F(StateTest, MalformedStatesAreRefusedBeforeAnythingIsTornDown) {
    module("w", "body\n  call 멈춤\n  call 로그(v=\"still here\")\nend\n");
    vm.call("w");
    // Taken while "w" waits in 멈춤, so frame 0 is the body and frame 1 the 멈춤 it called. The cases
    // below spoil one or the other.
    const nlohmann::json good = capture();
    using J = nlohmann::json;
    struct Case {
        const char* what;
        std::function<void(J&)> spoil;
        const char* message;
    };
    const Case cases[] = {
        {"not an object", [](J& j) { j = J::array(); }, "malformed"},
        {"missing loops", [](J& j) { j.erase("loops"); }, "missing field 'loops'"},
        {"value kind", [](J& j) { j["vg"] = J::array({J::array({"x", J::array()})}); }, "not a stored value"},
        {"bad phase", [](J& j) { j["loops"][0]["frames"][0]["phase"] = "nap"; }, "phase"},
        {"index out of range", [](J& j) { j["loops"][0]["frames"][1]["index"] = 99; }, "out of range"},
        {"argument index", [](J& j) { j["loops"][0]["frames"][0]["argIndex"] = 5; }, "argument action index"},
        {"unknown macro", [](J& j) { j["loops"][0]["begin"] = j["loops"][0]["frames"][0]["macro"] = "nobody"; }, "no module defines"},
        {"wrong callee", [](J& j) { j["loops"][0]["frames"][1]["macro"] = "로그"; }, "enters"},
        {"no frames", [](J& j) { j["loops"][0]["frames"] = J::array(); }, "no frames"},
        {"begin differs", [](J& j) { j["loops"][0]["begin"] = "other"; }, "first frame"},
        {"inner not stepping", [](J& j) { j["loops"][0]["frames"][1]["phase"] = "action"; }, "innermost"},
        {"missing module", [](J& j) { j["fns"][0][1] = {{"module", "gone"}, {"entry", ""}}; }, "not found"},
        {"missing entry", [](J& j) { j["fns"][0][1] = {{"module", "w"}, {"entry", "nope"}}; }, "has no macro"},
        {"bad builtin", [](J& j) { j["fns"][0][1] = {{"builtin", "other"}}; }, "built-in"},
        {"trigger without a factory", [](J& j) { j["vtg"] = J::array({{{"id", "t"}, {"variable", "v"}, {"action", 1}}}); }, "trigger"},
        {"negative sleep", [](J& j) { j["loops"][0]["sleep"] = -1; }, "sleep"},
    };
    for (const auto& c : cases) {
        // Each case spoils a fresh copy, so one kind of damage cannot hide another.
        J j = good;
        c.spoil(j);
        std::string error;
        auto parsed = vm::stateFromJson(j);
        // Wrong shapes are caught while parsing, and mismatches with the loaded modules by
        // setState; either message will do.
        if (auto* e = std::get_if<std::string>(&parsed)) error = *e;
        else error = vm::setState(vm, std::get<vm::VmState>(parsed)).error;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // vm.init() is not called here, so the thread counted is the original one, and a refused
        // state must leave it waiting.
        ASSERT_EQ(liveThreads(), 1) << c.what;
    }
    vm.resume(1);
    EXPECT_EQ(log(), "still here");
}

TEST_F(StateTest, RestoredChainsAreCapturedAgainUnchanged) {
    // 정지 ends its own macro and pauses the caller; f pauses between its return's actions.
    vm.handlers.set("T_HALT", [](vm::Machine& m) {
        // The return comes first, so that 정지 is already over when stop takes effect and the pause
        // belongs to its caller.
        m._return();
        m.stop();
    });
    module("halt", "macro 정지\n  handler T_HALT\nend\n");
    vm.OpenHBX("halt");
    module("scene", "macro side\n  label 옆\n  call 로그(v=\"side\")\n  call 정지\n  call 로그(v=\"side2\")\nend\n"
                    "macro f\n  return 값(값=2) + 멈춤() + 값(값=5)\nend\n"
                    "body\n  if 0 else 옆\n  set r = f() + f()\n  call 로그(v=r)\n"
                    "  call 북마크이동(v=\"옆\")\n  call 로그(v=\"end\")\nend\n");
    module("main", "body\n  call 스크립트(파일명=\"scene\")\n  call 로그(v=\"main-end\")\nend\n");
    auto runSavingAt = [&](int saveAt) {
        vm.vars().set("log", Value());
        vm.call("main");
        for (int i = 0; i < 20 && liveThreads() > 0; ++i) {
            // Passing -1 matches no round and gives the uninterrupted run that the others are
            // measured against.
            if (i == saveAt) {
                nlohmann::json saved = capture();
                restore(saved);
                // Stricter than comparing logs: the rebuilt frames must match the saved ones field
                // by field, even where a difference would not alter the run.
                EXPECT_EQ(capture(), saved) << "save point " << i;
            }
            vm.resume(1);
        }
        return log();
    };
    const std::string whole = runSavingAt(-1);
    // Each f gives 2 + 0 + 5 = 7, so r is 14. The label runs twice, once through the if and once
    // through 북마크이동.
    ASSERT_EQ(whole, "side,side2,14,side,side2,end,main-end");
    // The run pauses four times, so k = 4 and 5 are not reached and act as plain runs.
    for (int k = 0; k < 6; ++k) EXPECT_EQ(runSavingAt(k), whole) << "save point " << k;
}

// Holders of thread indices outside the machine attach to the restored threads before any of them
// runs, and every position keeps its thread even when one saved running ends at once.
TEST_F(StateTest, EveryRestoredThreadIsMadeBeforeAnyRuns) {
    module("a", "body\n  call 멈춤\n  call 로그(v=\"a-after\")\nend\n");
    module("b", "body\n  call 멈춤\n  call 로그(v=\"b-after\")\nend\n");
    vm.call("a");
    vm.call("b");
    auto [state, map] = vm::getState(vm);
    ASSERT_EQ(state.loops.size(), 2u);
    // Set by hand to make "a" look as if it had saved itself: it goes on at once and ends during
    // setState, while "b" stays paused.
    state.loops[0].running = true;
    vm.init();
    vm.vars().set("log", Value());
    // Checking is a step of its own here; its result goes to the setState overload that also takes
    // a callback for the moment between making the threads and running them.
    auto checked = vm::checkState(vm, state);
    ASSERT_TRUE(std::holds_alternative<vm::CheckedState>(checked)) << std::get<std::string>(checked);
    int calls = 0;
    std::vector<bool> aliveBeforeRun;
    std::string logBeforeRun = "unset";
    auto r = vm::setState(vm, std::get<vm::CheckedState>(std::move(checked)), -1, -1, [&](const vm::RestoreResult& made) {
        ++calls;
        logBeforeRun = log();
        for (int p = 1; p <= 2; ++p) {
            // indexOf turns a saved position into a thread number, both counted from 1, so the
            // range is checked before loops()[i - 1] is read.
            const int i = made.indexOf(p);
            aliveBeforeRun.push_back(i >= 1 && i <= static_cast<int>(vm.loops().size()) && vm.loops()[i - 1]->alive);
        }
    });
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(logBeforeRun, "nil") << "no restored thread ran before the holders attached";
    EXPECT_EQ(aliveBeforeRun, (std::vector<bool>{true, true}));
    EXPECT_EQ(log(), "a-after") << "the thread saved running went on";
    ASSERT_EQ(r.threads.size(), 2u);
    // "a" has ended by now, but position 2 must still lead to "b" and not to a neighbour that
    // moved up.
    vm.resume(r.indexOf(2));
    EXPECT_EQ(log(), "a-after,b-after");
}
