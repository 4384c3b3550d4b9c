// A script thread writing into the window: paused on "클릭" and resumed by a tap, the advance key,
// the auto-advance delay, a held Ctrl and the closing timer; each wait answered once; waits that a
// save gives back checked against the machine's threads.
#include "DialogFixture.h"
#include "api/HandlerKinds.h"
#include "api/Scene.h"
#include "api/Timer.h"

namespace {

using apitest::DialogTest;
using kova::Dialog;
using nlohmann::json;

class Thread : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        useWindow();
        vm_.handlers.set("T_PAUSE", [](vm::Machine& m) { m.stop(); });
        module("pause.hbx", "macro 멈춤\n  handler T_PAUSE\nend\n");
        vm_.OpenHBX("pause.hbx");
    }
    // Frames until the log reads `want` (at most `limit`); the frames it took, or -1.
    int framesUntil(const std::string& want, int limit = 300) {
        for (int f = 1; f <= limit; ++f) {
            frames(1);
            if (log() == want) return f;
        }
        return -1;
    }
    static constexpr const char* kOneLine = "body\n  text \"가나다라마바사아\"\n  markup 클릭\n  call 로그(v=\"after\")\nend\n";
};

TEST_F(Thread, AFirstTapCompletesTheLineAndASecondResumesTheThread) {
    module("line", kOneLine);
    vm_.call("line");
    ASSERT_EQ(vm_.loops().size(), 1u);
    EXPECT_FALSE(vm_.loops()[0]->running);
    EXPECT_TRUE(dialog().wait);
    frames(2);
    ASSERT_LT(dialog().allwords.size(), 8u);
    tap();
    EXPECT_EQ(shown(), "가나다라마바사아");
    EXPECT_TRUE(dialog().cursor->isVisible());
    EXPECT_EQ(log(), "nil");
    tap();
    EXPECT_EQ(log(), "after");
    EXPECT_FALSE(dialog().wait);
    EXPECT_FALSE(dialog().callstack.ref.valid());
    tap();  // not waiting: nothing
    EXPECT_EQ(log(), "after");
}

TEST_F(Thread, TextAfterTheClickIsWrittenOnlyOnceTheThreadGoesOn) {
    module("line", "body\n  text \"가\"\n  markup 클릭\n  text \"나\"\nend\n");
    vm_.call("line");
    frames(5);
    EXPECT_EQ(shown(), "가");
    EXPECT_TRUE(dialog().nextBuildWords.empty());
    tap();
    frames(3);
    EXPECT_EQ(shown(), "가나");
}

TEST_F(Thread, TheAdvanceKeyActsOnItsReleaseOnly) {
    module("line", kOneLine);
    vm_.call("line");
    key(engine::KeyCode::Space, true);
    EXPECT_LT(dialog().allwords.size(), 8u);
    key(engine::KeyCode::Space, false);
    EXPECT_EQ(dialog().allwords.size(), 8u);
    key(engine::KeyCode::Return, false);  // another key
    EXPECT_EQ(log(), "nil");
    key(engine::KeyCode::Space, false);
    EXPECT_EQ(log(), "after");

    // The record names the key.
    auto c = windowConfig();
    c->keyName = static_cast<int>(engine::KeyCode::Return);
    useWindow(c, "엔터");
    vm_.call("line");
    frames(30);
    key(engine::KeyCode::Space, false);
    EXPECT_EQ(log(), "after");
    key(engine::KeyCode::Return, false);
    EXPECT_EQ(log(), "after,after");
}

TEST_F(Thread, ABlockerOverTheWindowSilencesTheAdvanceKeyAsItDoesTaps) {
    module("line", kOneLine);
    vm_.call("line");
    frames(30);
    ASSERT_EQ(dialog().allwords.size(), 8u);
    auto blocker = kova::Node::create(api(), "막기");
    blocker->setContentSize(4000, 4000);
    blocker->perfectPriority = true;
    api().touchManager().registNode(blocker);
    api().AttachDisplay(blocker);
    key(engine::KeyCode::Space, false);
    tap();
    EXPECT_EQ(log(), "nil") << "neither the key nor a tap reaches the window under the blocker";
    api().DetachDisplay(blocker);
    key(engine::KeyCode::Space, false);
    EXPECT_EQ(log(), "after");
}

TEST_F(Thread, TheAutoAdvanceResumesAfterTheDelayAndStopsTyping) {
    dialog().WaitConfig(true, 1.5);
    module("line", "body\n  text \"가나\"\n  markup 클릭\n  call 로그(v=\"after\")\nend\n");
    vm_.call("line");
    int shownAt = 0;
    for (int f = 1; f <= 10 && !shownAt; ++f) {
        frames(1);
        if (dialog().isAllLettersShow()) shownAt = f;
    }
    ASSERT_GT(shownAt, 0);
    frames(88);  // 1.48 s of it counted
    EXPECT_EQ(log(), "nil");
    EXPECT_NE(framesUntil("after", 4), -1);
    EXPECT_FALSE(dialog().running);
    EXPECT_EQ(api().FindTimer(Dialog::kTypingTimerId), nullptr);
    EXPECT_TRUE(dialog().wait);  // until the next reset
    // The wait was answered: a tap now resumes nothing more.
    dialog().tapHandler();
    EXPECT_EQ(log(), "after");
}

TEST_F(Thread, AHeldCtrlAdvancesOneStepAFrameWhenSkippingIsAllowed) {
    module("two", "body\n  text \"가나다\"\n  markup 클릭\n  call 로그(v=\"1\")\n  markup 클린\n"
                  "  text \"라마바\"\n  markup 클릭\n  call 로그(v=\"2\")\nend\n");
    vm_.call("two");
    api().SkipAllowStatus = true;
    key(engine::KeyCode::Ctrl, true);
    frames(1);
    EXPECT_EQ(shown(), "가나다");
    EXPECT_EQ(log(), "nil");
    frames(1);
    EXPECT_EQ(log(), "1");
    frames(2);
    EXPECT_EQ(log(), "1,2");
    key(engine::KeyCode::Ctrl, false);
    EXPECT_EQ(api().FindTimer("KOVA_CtrlSkip"), nullptr);
}

TEST_F(Thread, ClosingRemovesTheLettersAtOnceAndTheTimerResetsAndResumes) {
    module("close", "body\n  text \"가나\"\n  markup 클릭\n  call 로그(v=\"a\")\n  markup 대사창사라짐\n"
                    "  call 로그(v=\"b\")\nend\n");
    vm_.call("close");
    tap();
    tap();
    EXPECT_EQ(log(), "a");
    ASSERT_NE(dialog().background, nullptr);
    EXPECT_TRUE(dialog().background->children().empty());
    EXPECT_TRUE(dialog().cursorUpdateDisable);
    EXPECT_TRUE(dialog().showingDelFlag);
    EXPECT_TRUE(dialog().frameStopCallstack.pending());
    frames(1);  // 0.01 s without an animation or effect
    EXPECT_EQ(log(), "a,b");
    EXPECT_EQ(dialog().background, nullptr);
    EXPECT_FALSE(dialog().cursorUpdateDisable);

    // Without a window there is nothing to close and nothing waits.
    module("none", "body\n  markup 대사창사라짐\n  call 로그(v=\"c\")\nend\n");
    vm_.call("none");
    EXPECT_EQ(log(), "a,b,c");
}

TEST_F(Thread, TheClosingTimerIsStoredByItsKindAndBuiltAgainByALoad) {
    auto c = windowConfig();
    c->effect = "페이드";
    c->effectSec = 0.5;
    useWindow(c);
    module("close", "body\n  text \"가\"\n  markup 클릭\n  markup 대사창사라짐\n  call 로그(v=\"b\")\nend\n");
    vm_.call("close");
    tap();
    tap();
    std::shared_ptr<kova::Timer> closing;
    for (const auto& t : api()._regist_.Timers.values())
        if (t->kind == Dialog::kClosedKind) closing = t;
    ASSERT_NE(closing, nullptr);
    EXPECT_EQ(closing->rep, false);
    EXPECT_EQ(closing->id->rfind("AUTO_", 0), 0u);
    // A save keeps the kind and the record; the load makes the timer again from them.
    const kova::TimerRecord record{closing->id, vm::Value(*closing->time), closing->rep, true, closing->count,
                                   closing->userdata};
    closing->stop();
    auto rebuilt = api().handlerKinds().restoreTimer(kova::HandlerDescriptor{Dialog::kClosedKind}, record);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    frames(29);
    EXPECT_EQ(log(), "nil");
    frames(2);
    EXPECT_EQ(log(), "b");
    EXPECT_EQ(dialog().background, nullptr);
}

TEST_F(Thread, TheClosingLastsUntilTheDisappearAnimationsEndFrame) {
    // Keyframes 0 and 10: the end frame is 11, 11 x 0.017 s = 0.187 s, the twelfth 1/60 s frame.
    const json f0 = {{"frame", 0.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 255.0}}}}};
    const json f10 = {{"frame", 10.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 0.0}}}}};
    api().animMgr().registAnimation({json{{"name", "사라짐"}, {"nodes", {{{"idx", 1.0}, {"frames", {f0, f10}}}}}}.dump()});
    auto c = windowConfig();
    c->disappearAnim = "사라짐";
    useWindow(c);
    module("close", "body\n  text \"가\"\n  markup 클릭\n  markup 대사창사라짐\n  call 로그(v=\"b\")\nend\n");
    vm_.call("close");
    tap();
    tap();
    EXPECT_NEAR(dialog().closingSeconds(), 11 * 0.017, 1e-12);
    double opacityAtReset = -1;
    dialog().background->registOnExit("test", [&](kova::Node& n) { opacityAtReset = n.node->opacity(); });
    frames(11);
    EXPECT_EQ(log(), "nil");
    frames(1);
    EXPECT_EQ(log(), "b");
    EXPECT_EQ(opacityAtReset, 0);  // the last keyframe was shown before the window went
}

TEST_F(Thread, AppearAndDisappearEffectsRunOnTheirNodes) {
    auto c = windowConfig();
    c->effect = "페이드";
    c->effectSec = 0.25;
    useWindow(c);
    dialog().setName("소녀");
    dialog().AddMarkup(markup("대사창나타남"));
    ASSERT_NE(dialog().nameWindow, nullptr);
    EXPECT_EQ(dialog().background->ActiveActions(), 1);
    EXPECT_EQ(dialog().nameWindow->ActiveActions(), 1);
    EXPECT_EQ(dialog().background->node->opacity(), 0);
    frames(20);
    EXPECT_EQ(dialog().background->node->opacity(), 122);
    // It plays again on a window that stands.
    dialog().AddMarkup(markup("대사창나타남"));
    EXPECT_EQ(dialog().background->ActiveActions(), 1);
    frames(20);
    dialog().AddMarkup(markup("대사창사라짐"));
    EXPECT_EQ(dialog().background->ActiveActions(), 1);
    EXPECT_EQ(dialog().nameWindow->ActiveActions(), 0);  // the name window stays until the reset
    EXPECT_DOUBLE_EQ(dialog().closingSeconds(), 0.25);
    frames(16);
    EXPECT_EQ(dialog().background, nullptr);
    EXPECT_EQ(dialog().nameWindow, nullptr);
}

TEST_F(Thread, ATapOrAnAutoAdvanceDuringTheClosingNeverSkipsTheNextLine) {
    const char* script =
        "body\n  text \"가나\"\n  markup 클릭\n  call 로그(v=\"a\")\n  markup 대사창사라짐\n  call 로그(v=\"b\")\n"
        "  text \"다라\"\n  markup 클릭\n  call 로그(v=\"c\")\nend\n";
    for (bool tapWhileClosing : {true, false}) {
        SCOPED_TRACE(tapWhileClosing ? "a tap during the closing" : "the auto-advance again");
        vm_.vars().set("log", vm::Value());
        auto c = windowConfig();
        c->effect = "페이드";
        c->effectSec = 0.5;
        dialog().UseConfig(std::nullopt);
        useWindow(c);
        dialog().WaitConfig(true, 0.1);
        module("lines", script);
        vm_.call("lines");
        ASSERT_NE(framesUntil("a", 60), -1);  // the auto-advance
        ASSERT_NE(dialog().background, nullptr);  // closing for half a second
        if (tapWhileClosing) tap();
        frames(10);
        EXPECT_EQ(log(), "a");
        ASSERT_NE(framesUntil("a,b", 40), -1);
        // The next line is typed and shown, and only its own wait lets the thread go on.
        int typed = 0;
        for (int f = 0; f < 60 && log() == "a,b"; ++f) {
            frames(1);
            if (shown() == "다라") ++typed;
        }
        EXPECT_EQ(log(), "a,b,c");
        EXPECT_GE(typed, 5);
        EXPECT_EQ(shown(), "다라");
    }
}

TEST_F(Thread, SleepMarkupSleepsTheWriterAndQueuesADelay) {
    module("sleep", "body\n  text \"가\"\n  markup 대기 \"0.5\"\n  call 로그(v=\"x\")\n  markup 대기 \"-1\"\n"
                    "  call 로그(v=\"y\")\nend\n");
    vm_.call("sleep");
    EXPECT_EQ(log(), "nil");
    EXPECT_EQ(dialog().nextBuildWords.back().kind, kova::QueueItem::Kind::Delay);
    const int f = framesUntil("x", 60);
    EXPECT_GE(f, 30);
    EXPECT_LE(f, 31);
    EXPECT_EQ(framesUntil("x,y", 1), 1);  // 0 or less: 0.001 s
}

TEST_F(Thread, AWaitIsHeldByItsThreadNotByItsIndex) {
    module("line", kOneLine);
    module("other", "body\n  call 멈춤\n  call 로그(v=\"other\")\nend\n");
    vm_.call("line");
    frames(30);
    vm_.discardThreads();  // the writer ends; another thread takes its index
    vm_.call("other");
    ASSERT_EQ(vm_.loops().size(), 1u);
    ASSERT_EQ(dialog().callstack.ref.index, 1);
    tap();
    EXPECT_EQ(log(), "nil");
    vm_.resume(1);
    EXPECT_EQ(log(), "other");
}

TEST_F(Thread, WaitsGivenBackByALoadAreCheckedAgainstTheThreads) {
    module("held", "body\n  call 멈춤\n  call 로그(v=\"held\")\nend\n");
    vm_.call("held");  // thread 1, paused
    vm_.call("held");  // thread 2
    vm_.resume(2);     // ends; as the tail it leaves the list
    vm_.call("held");  // thread 2 again
    vm_.call("held");  // thread 3
    vm_.resume(2);     // ends, and stays in the list as an ended thread
    ASSERT_EQ(vm_.loops().size(), 3u);
    ASSERT_FALSE(vm_.loops()[1]->alive);
    const std::vector<std::pair<std::optional<int>, bool>> cases = {
        {std::nullopt, false}, {-1, false}, {0, false}, {4, false}, {2, false}, {1, true}, {3, true}};
    for (const auto& [index, kept] : cases) {
        dialog().restoreWaits(index, index);
        EXPECT_EQ(dialog().callstack.pending(), kept) << index.value_or(-100);
        EXPECT_EQ(dialog().frameStopCallstack.pending(), kept) << index.value_or(-100);
        EXPECT_EQ(dialog().savedCallstack(), kept ? index : std::nullopt);
    }
    // A kept wait resumes its thread once.
    dialog().restoreWaits(1, std::nullopt);
    dialog().wait = true;
    dialog().tapHandler();
    EXPECT_EQ(log(), "held,held,held");
    EXPECT_FALSE(dialog().savedCallstack());
}

}  // namespace
