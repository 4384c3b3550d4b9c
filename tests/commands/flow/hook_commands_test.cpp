// Key, gesture and variable hooks through their commands, with real input events injected into the
// engine's dispatcher and the global timer on fixed frames.
#include <string>
#include <vector>

#include "CommandFixture.h"
#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Scene.h"
#include "api/nodes/Node.h"
#include "vm/VmState.h"

namespace {

// Registers key, gesture and variable hooks through script commands, sends input events or writes
// variables, and reads what the hooked macros recorded. Key and gesture hooks run their macro
// while the event is being dispatched, so those checks need no frame. A variable trigger waits for
// the next timer tick, so its checks come after frames(1). Blockers pause the key hooks made
// before them by tagging them with their id. Several tests also rebuild hooks, nodes or triggers
// from their stored form, as a load would.
class HookTest : public commandtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        module("hooks.hbx",
               "macro 키기록\n"
               "  set 횟수 = 횟수 + 1\n"
               "  set 값 = 키입력.값\n  set 누름 = 키입력.누름\n  set 엑스 = 키입력.x\n  set 와이 = 키입력.y\n"
               "end\n"
               "macro 가\n  set 순서 = 순서 + \"가\"\nend\n"
               "macro 나\n  set 순서 = 순서 + \"나\"\nend\n"
               "macro 다\n  set 순서 = 순서 + \"다\"\nend\n"
               "macro 몸짓\n  set 몸짓수 = 몸짓수 + 1\n"
               "  set 갯수 = 터치제스처.터치갯수\n  set 타입 = 터치제스처.터치타입\nend\n"
               "macro 봄\n  set 본횟수 = 본횟수 + 1\n  set 본값 = 점수\n  set 본이름 = 변수트리거.변수이름\nend\n");
        vm().OpenHBX("hooks.hbx");
        vm().assign("순서", "|");
    }
    engine::InputDispatcher& input() { return api().input(); }
    void key(engine::KeyCode code, bool pressed) { input().dispatchKey({code, pressed, false}); }
    // A press and a release are two events, so each active hook runs twice: one hook that adds 나
    // leaves 나나.
    void space() {
        key(engine::KeyCode::Space, true);
        key(engine::KeyCode::Space, false);
    }
    void detach(const std::string& id) {
        auto node = api().FindNode(id);
        // A failed assertion ends only this helper, not the test that called it; the return keeps
        // DetachDisplay from being given a null node.
        ASSERT_NE(node, nullptr) << id;
        api().DetachDisplay(node);
    }
};

TEST_F(HookTest, KeyMouseWheelAndTouchEventsReachTheKeyHookWithTheirVariables) {
    runBody("  call 키입력(아이디=\"k\", 매크로=\"키기록\")\n");
    const vm::Value none;
    const double space = double(static_cast<int>(engine::KeyCode::Space));
    struct Case {
        const char* what;
        std::function<void(engine::InputDispatcher&)> send;
        double code, press;
        vm::Value x, y;
    };
    // The cases run in order on one hook and build on each other. The key press follows a mouse
    // event at (110, 210), so unset coordinates show that the old ones were cleared. For the
    // wheel, x and y carry the scroll amounts 2 and -3, not the pointer's place at (640, 360).
    const std::vector<Case> cases = {
        {"right button down", [](auto& in) { in.dispatchMouse({engine::MouseAction::Down, 1, 100, 200}); }, 1001, 1,
         100.0, 200.0},
        {"right button up", [](auto& in) { in.dispatchMouse({engine::MouseAction::Up, 1, 110, 210}); }, 1001, 0, 110.0,
         210.0},
        {"space pressed, no position", [](auto& in) { in.dispatchKey({engine::KeyCode::Space, true, false}); }, space,
         1, none, none},
        {"a held key's repeat is no press", [](auto& in) { in.dispatchKey({engine::KeyCode::Space, true, true}); },
         space, 1, none, none},
        {"space released", [](auto& in) { in.dispatchKey({engine::KeyCode::Space, false, false}); }, space, 0, none,
         none},
        {"wheel: its amounts", [](auto& in) { in.dispatchMouse({engine::MouseAction::Scroll, -1, 640, 360, 2, -3}); },
         1005, 1, 2.0, -3.0},
        {"touch begins", [](auto& in) { in.dispatchTouches(engine::TouchPhase::Began, {{0, 300, 400}}); }, 1000, 1,
         300.0, 400.0},
        {"touch ends", [](auto& in) { in.dispatchTouches(engine::TouchPhase::Ended, {{0, 300, 400}}); }, 1000, 0,
         300.0, 400.0},
    };
    double calls = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.send(input());
        // The repeat case is recognised by its name: it must not run the macro, so the count and
        // the values of the press before it have to stand unchanged.
        if (std::string(c.what).find("repeat") == std::string::npos) ++calls;
        EXPECT_EQ(num("횟수"), calls);
        EXPECT_EQ(num("값"), c.code);
        EXPECT_EQ(num("누름"), c.press);
        // An unset variable reads 0 in a script, so the variables themselves say whether they are unset.
        EXPECT_EQ(var("키입력.x"), c.x);
        EXPECT_EQ(var("키입력.y"), c.y);
        EXPECT_EQ(num("엑스"), c.x.toNumber().value_or(0));
        EXPECT_EQ(num("와이"), c.y.toNumber().value_or(0));
    }
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(HookTest, HooksOfOneEventRunInRegistrationOrderAndGoByIdOrScene) {
    // The ids are registered as z, a, m, which is not their sorted order. Hooks run by id would
    // give 가나다, while registration order gives 다가나. Removing a leaves 다나 for the release, and
    // removing an unknown id changes nothing.
    runBody("  call 키입력(아이디=\"z\", 매크로=\"다\")\n  call 키입력(아이디=\"a\", 매크로=\"가\")\n"
            "  call 키입력(아이디=\"m\", 매크로=\"나\")\n");
    key(engine::KeyCode::Space, true);
    EXPECT_EQ(var("순서"), vm::Value("|다가나"));
    runBody("  call 키입력해제(아이디=\"a\")\n  call 키입력해제(아이디=\"없음\")\n");
    key(engine::KeyCode::Space, false);
    EXPECT_EQ(var("순서"), vm::Value("|다가나다나"));

    const auto hook = api().scene()->keyboards.find("z");
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->kind, "keyMacro");
    EXPECT_EQ(hook->macro, "다");
    // A load builds it again from that.
    auto rebuilt = api().handlerKinds().key({hook->kind, hook->macro});
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    // The rebuilt handler is called directly, not through the dispatcher, so z's macro runs alone
    // and adds a single 다.
    rebuilt.value(1, 6, {}, std::nullopt);
    EXPECT_EQ(var("순서"), vm::Value("|다가나다나다"));

    library().init();  // a new scene: the old one's hooks are gone
    space();
    EXPECT_EQ(var("순서"), vm::Value("|다가나다나다"));
}

TEST_F(HookTest, GestureHooksAndTriggersOfOneEventRunInRegistrationOrder) {
    runBody("  call 터치제스처(아이디=\"z\", 매크로명=\"다\")\n  call 터치제스처(아이디=\"a\", 매크로명=\"가\")\n"
            "  call 터치제스처(아이디=\"m\", 매크로명=\"나\")\n");
    input().dispatchTouches(engine::TouchPhase::Began, {{0, 900, 300}});
    input().dispatchTouches(engine::TouchPhase::Moved, {{0, 400, 300}});
    input().dispatchTouches(engine::TouchPhase::Ended, {{0, 400, 300}});
    EXPECT_EQ(var("순서"), vm::Value("|다가나"));

    vm().assign("순서", "|");
    runBody("  call 변수트리거(아이디=\"z\", 변수이름=\"점수\", 매크로=\"다\")\n"
            "  call 변수트리거(아이디=\"a\", 변수이름=\"점수\", 매크로=\"가\")\n"
            "  call 변수트리거(아이디=\"m\", 변수이름=\"점수\", 매크로=\"나\")\n  set 점수 = 1\n");
    frames(1);
    EXPECT_EQ(var("순서"), vm::Value("|다가나"));
}

TEST_F(HookTest, AHookWhoseMacroIsMissingPrintsAndRunsNothingAndTheOthersGoOn) {
    runBody("  call 키입력(아이디=\"없는\", 매크로=\"없는매크로\")\n  call 키입력(아이디=\"k\", 매크로=\"가\")\n");
    // Compared after the event: a start that fails must not leave a thread behind.
    const int threads = liveThreads();
    key(engine::KeyCode::Space, true);
    EXPECT_EQ(var("순서"), vm::Value("|가"));
    EXPECT_TRUE(printedLine("없는매크로"));
    EXPECT_EQ(liveThreads(), threads);

    // A hook that a save kept without a macro is built again, and prints at each event.
    auto rebuilt = api().handlerKinds().key({"keyMacro"});
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    printed.clear();
    rebuilt.value(1, 6, {}, std::nullopt);
    EXPECT_TRUE(printedLine("the hook names no macro to start"));
    EXPECT_EQ(liveThreads(), threads);
}

TEST_F(HookTest, AKeyHookOrTriggerWithoutItsMacroOrVariableFailsPrintedAndRegistersNothing) {
    runBody("  call 키입력(아이디=\"k\", 매크로=\"가\")\n"
            "  call 변수트리거(아이디=\"t\", 변수이름=\"점수\", 매크로=\"봄\")\n");
    // The calls reuse the ids k and t on purpose. A rejected call must not remove or change what
    // already stands under its id, which the checks after the loop confirm.
    const struct {
        const char* call;
        const char* message;
    } cases[] = {
        {"키입력(아이디=\"k\")", "키입력 'k' names no 매크로"},
        {"변수트리거(아이디=\"t\", 변수이름=\"점수\")", "변수트리거 't' names no 매크로"},
        {"변수트리거(아이디=\"t\", 매크로=\"봄\")", "변수트리거 't' names no 변수이름"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.call);
        printed.clear();
        runBody(std::string("  call ") + c.call + "\n  set 다음 = 1\n");
        EXPECT_TRUE(printedLine(c.message)) << (printed.empty() ? "" : printed.front());
        EXPECT_EQ(num("다음"), 1) << "the thread goes on";
        vm().vars().set("다음", vm::Value());
    }
    // The hook and the trigger made before stay as they were.
    const auto hook = api().scene()->keyboards.find("k");
    ASSERT_NE(hook, nullptr);
    EXPECT_EQ(hook->macro, "가");
    const auto triggers = vm().vars().triggers();
    ASSERT_EQ(triggers.size(), 1u);
    EXPECT_EQ(triggers[0].variable, "점수");
    key(engine::KeyCode::Space, true);
    runBody("  set 점수 = 3\n");
    frames(1);
    EXPECT_EQ(var("순서"), vm::Value("|가"));
    EXPECT_EQ(num("본값"), 3);
}

// A key hook holds a single tag, so a new blocker overwrites the older one's. Hook 1 is tagged A,
// then B; when A leaves, no hook carries its tag and only hook 2, made after B, still plays.
// Gesture hooks differ, as they also keep the earlier tags.
TEST_F(HookTest, KeyBlockersRetagAllHooksAndReleaseOnlyTheirOwn) {
    runBody("  call 키입력(아이디=\"1\", 매크로=\"가\")\n  call 이전키입력막기(아이디=\"A\")\n");
    space();
    EXPECT_EQ(var("순서"), vm::Value("|")) << "paused under A";
    runBody("  call 이전키입력막기(아이디=\"B\")\n  call 키입력(아이디=\"2\", 매크로=\"나\")\n");
    space();
    EXPECT_EQ(var("순서"), vm::Value("|나나")) << "a hook made while B stands is active";
    EXPECT_EQ(api().scene()->keyboards.find("1")->stop, vm::Value("B"));

    detach("A");
    space();
    EXPECT_EQ(var("순서"), vm::Value("|나나나나")) << "B re-tagged hook 1: A's leaving releases nothing";
    // Hook 2 was active under the first B because it was made later. The new B comes after both
    // hooks and pauses both, so this press and release add nothing; once B is detached each event
    // gives 가나.
    runBody("  call 이전키입력막기(아이디=\"B\")\n");
    space();
    EXPECT_EQ(var("순서"), vm::Value("|나나나나")) << "a blocker under the same id replaces the old one";
    detach("B");
    space();
    EXPECT_EQ(var("순서"), vm::Value("|나나나나가나가나"));

    auto node = kova::Node::create(api(), "C");
    auto exit = api().handlerKinds().exit({"resumeKeyHooks"});
    ASSERT_TRUE(exit.ok()) << exit.error;
    // No blocker stands here. The tag is set by hand, and the exit handler frees the hooks from
    // the id of the node passed to it.
    api().scene()->pauseAllKeyboard(vm::Value("C"));
    exit.value(*node);
    space();
    EXPECT_EQ(var("순서"), vm::Value("|나나나나가나가나가나가나")) << "the stored kind releases the node's tag";
}

TEST_F(HookTest, AKeyBlockerWithTheEmptyIdHoldsUntilAnotherBlockerRetagsAndLeaves) {
    runBody("  call 키입력(아이디=\"1\", 매크로=\"가\")\n  call 이전키입력막기(아이디=\"\")\n"
            "  call 삭제(아이디=\"\")\n");
    space();
    EXPECT_EQ(var("순서"), vm::Value("|")) << "no 삭제 reaches a blocker without an id";
    // B writes its own tag over the one hook 1 still carried, and B can be deleted by its id, so
    // its leaving frees the hook. The press and the release then give 가가.
    runBody("  call 이전키입력막기(아이디=\"B\")\n  call 삭제(아이디=\"B\")\n");
    space();
    EXPECT_EQ(var("순서"), vm::Value("|가가"));
}

TEST_F(HookTest, AKeyBlockerLeavingThroughAnEffectReleasesTheHooksUnderItsOwnId) {
    runBody("  call 키입력(아이디=\"1\", 매크로=\"가\")\n  call 이전키입력막기(아이디=\"A\")\n"
            "  call 삭제(아이디=\"A\", 효과=\"다운페이드\", 효과시간=0.2)\n");
    EXPECT_EQ(api().FindNode("A"), nullptr);
    // The leaving node has already given up its id, so it is searched for by formerId among the
    // registered nodes. That field is what ties it to the hooks it still holds.
    std::shared_ptr<kova::Node> leaving;
    for (const auto& n : api()._regist_.Display.values())
        if (n->formerId == "A") leaving = n;
    ASSERT_NE(leaving, nullptr);
    // A save keeps the old id with the leaving node.
    auto again = kova::Node::gen(api(), leaving->serialize());
    EXPECT_EQ(again->formerId, "A");
    EXPECT_EQ(again->removalTimer, leaving->removalTimer);
    ASSERT_TRUE(again->removalTimer);

    space();
    EXPECT_EQ(var("순서"), vm::Value("|")) << "still up while it fades";
    // The effect of 0.2 seconds takes 12 frames; 14 are enough for the node to leave and release
    // the hook.
    frames(14);
    EXPECT_TRUE(leaving->isExited.value_or(false));
    space();
    EXPECT_EQ(var("순서"), vm::Value("|가가"));
}

TEST_F(HookTest, AGestureReachesItsHookWithTouchCountAndName) {
    runBody("  call 터치제스처(아이디=\"g\", 매크로명=\"몸짓\")\n");
    auto swipeLeft = [&] {
        // One finger moves 500 pixels to the left, hence the count 1 and the name 왼쪽 below. The
        // macro has run by the time the last dispatch returns.
        input().dispatchTouches(engine::TouchPhase::Began, {{0, 900, 300}});
        input().dispatchTouches(engine::TouchPhase::Moved, {{0, 400, 300}});
        input().dispatchTouches(engine::TouchPhase::Ended, {{0, 400, 300}});
    };
    swipeLeft();
    EXPECT_EQ(num("몸짓수"), 1);
    EXPECT_EQ(num("갯수"), 1);
    EXPECT_EQ(var("타입"), vm::Value("왼쪽"));
    EXPECT_EQ(api().scene()->touchGestures.find("g")->kind, "gestureMacro");

    runBody("  call 터치제스처해제(아이디=\"g\")\n");
    swipeLeft();
    EXPECT_EQ(num("몸짓수"), 1);
}

// Each change of the value queues one start for the next tick, and the macro reads the variable
// when it runs, not when it was written. Writing 6 and then 7 therefore gives two starts that both
// see 7, and writing 5 over 5 gives none.
TEST_F(HookTest, ATriggerRunsOnTheNextTickWithTheNewValueOncePerChange) {
    runBody("  call 변수트리거(아이디=\"t\", 변수이름=\"점수\", 매크로=\"봄\")\n  set 점수 = 5\n");
    EXPECT_EQ(num("본횟수"), 0) << "never inside the write";
    frames(1);
    EXPECT_EQ(num("본횟수"), 1);
    EXPECT_EQ(num("본값"), 5);
    EXPECT_EQ(var("본이름"), vm::Value("점수"));

    runBody("  set 점수 = 5\n");
    frames(3);
    EXPECT_EQ(num("본횟수"), 1) << "an equal write changes nothing";

    runBody("  set 점수 = 6\n  set 점수 = 7\n");
    frames(1);
    EXPECT_EQ(num("본횟수"), 3) << "two changes, two starts";
    EXPECT_EQ(num("본값"), 7) << "both read the latest value";

    runBody("  call 변수트리거해제(아이디=\"t\")\n  set 점수 = 8\n");
    frames(2);
    EXPECT_EQ(num("본횟수"), 3);
}

TEST_F(HookTest, AChangeMadeInsideATimerTickStartsTheMacroAtTheFollowingTick) {
    module("tick.hbx", "macro 올림\n  set 점수 = 점수 + 1\nend\n");
    vm().OpenHBX("tick.hbx");
    // In the first frame the timer raises 점수 from 0 to 1. The start queued by that write is not
    // run in the tick already under way, so 본횟수 becomes 1 only in the second frame.
    runBody("  call 변수트리거(아이디=\"t\", 변수이름=\"점수\", 매크로=\"봄\")\n"
            "  call 타이머(아이디=\"올려\", 매크로=\"올림\", 시간=0, 횟수=1)\n");
    frames(1);
    EXPECT_EQ(num("점수"), 1);
    EXPECT_EQ(num("본횟수"), 0) << "not within the tick that wrote it";
    frames(1);
    EXPECT_EQ(num("본횟수"), 1);
    EXPECT_EQ(num("본값"), 1);
}

TEST_F(HookTest, ATriggerWithAMissingMacroPrintsAndTheTickGoesOn) {
    // The trigger with the missing macro is registered first, so its failure comes before the
    // start of 봄 and would stop it if the tick broke off.
    runBody("  call 변수트리거(아이디=\"없는\", 변수이름=\"점수\", 매크로=\"없는매크로\")\n"
            "  call 변수트리거(아이디=\"t\", 변수이름=\"점수\", 매크로=\"봄\")\n  set 점수 = 1\n");
    frames(1);
    EXPECT_TRUE(printedLine("없는매크로"));
    EXPECT_EQ(num("본횟수"), 1) << "the next one-shot of the same tick still runs";
}

TEST_F(HookTest, ATriggerRestoredFromACapturedStateFiresAfterTheRestore) {
    runBody("  call 변수트리거(아이디=\"t\", 변수이름=\"점수\", 매크로=\"봄\")\n");
    auto [state, map] = vm::getState(vm());
    ASSERT_EQ(state.vtg.size(), 1u);
    // The live trigger is removed after the capture, so a start further down can only come from
    // the one that went through the JSON text and back.
    vm().vars().unregistVariableTrigger("t");
    const auto restored = vm::stateFromJson(vm::stateToJson(state));
    ASSERT_TRUE(std::holds_alternative<vm::VmState>(restored));
    auto r = vm::setState(vm(), std::get<vm::VmState>(restored));
    ASSERT_TRUE(r.ok()) << r.error;

    runBody("  set 점수 = 42\n");
    frames(1);
    EXPECT_EQ(num("본횟수"), 1);
    EXPECT_EQ(num("본값"), 42);
    EXPECT_EQ(var("본이름"), vm::Value("점수"));
}

TEST_F(HookTest, CapturedTriggersKeepTheirRegistrationOrder) {
    std::string body;
    std::vector<std::string> ids;
    for (int i = 0; i < 12; ++i) {
        // 7 and 12 share no factor, so the twelve steps give each number from 0 to 11 once, in the
        // order 0, 7, 2, 9, 4, 11 and so on. That is neither numeric nor alphabetical order, so a
        // state that sorted its triggers would not match ids.
        const std::string n = std::to_string((i * 7) % 12);
        ids.push_back("t" + n);
        body += "  call 변수트리거(아이디=\"t" + n + "\", 변수이름=\"v" + n + "\", 매크로=\"봄\")\n";
    }
    runBody(body);
    auto [state, map] = vm::getState(vm());
    std::vector<std::string> saved;
    for (const auto& t : state.vtg) saved.push_back(t.id);
    EXPECT_EQ(saved, ids);
}

}  // namespace
