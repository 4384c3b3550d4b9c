// A script timer built again from its saved record through the kind timerMacro, as a load does.
#include "CommandFixture.h"
#include "api/Api.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"

namespace {

class TimerKindTest : public commandtest::CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // The macro leaves two traces for each firing: a count of the runs and a copy of the
        // elapsed time it was started with.
        module("m.hbx", "macro 셈\n  set 횟수 = 횟수 + 1\n  set 본시간차 = 타이머.시간차\nend\n");
        vm().OpenHBX("m.hbx");
    }
    // What a save keeps of a timer, through JSON and back.
    static kova::TimerRecord saved(const kova::Timer& t) {
        // Going through text drops whatever JSON cannot carry, so the rebuilt timer gets no more
        // than a save could give it.
        const nlohmann::json userdata = nlohmann::json::parse(t.userdata.dump());
        return kova::TimerRecord{t.id, t.time.value_or(0), t.rep, t.playing, t.count, userdata};
    }
};

TEST_F(TimerKindTest, ARestoredScriptTimerGoesOnWithItsMacroAndRemainingCount) {
    runBody("  call 타이머(아이디=\"t\", 매크로=\"셈\", 시간=0.5, 횟수=3)\n");
    // At 60 frames a second, 31 frames are just over 0.5 s: one firing of three is used and the
    // record must carry the remaining 2.
    frames(31);
    ASSERT_EQ(num("횟수"), 1);
    auto t = api().FindTimer("t");
    ASSERT_NE(t, nullptr);
    const kova::TimerRecord record = saved(*t);
    EXPECT_EQ(record.count, 2);
    // A second without firings shows the old timer is gone, so later counts belong to the rebuilt
    // one. t still holds the cleared timer, which keeps its kind readable below.
    api().ClearTimer();
    frames(60);
    EXPECT_EQ(num("횟수"), 1);

    auto rebuilt = api().handlerKinds().restoreTimer(kova::HandlerDescriptor{t->kind}, record);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    EXPECT_EQ(api().FindTimer("t"), rebuilt.value);
    EXPECT_EQ(rebuilt.value->kind, "timerMacro");
    // 29 frames are 0.483 s, short of the interval; two more make 0.517 s and bring the firing.
    frames(29);
    EXPECT_EQ(num("횟수"), 1) << "the interval starts afresh";
    frames(2);
    EXPECT_EQ(num("횟수"), 2);
    EXPECT_NEAR(num("본시간차"), 0.5, 0.02);
    frames(60);
    EXPECT_EQ(num("횟수"), 3);
    EXPECT_EQ(api().FindTimer("t"), nullptr) << "the remaining count ran out";
}

TEST_F(TimerKindTest, ARecordWithoutAMacroFiresAndPrintsAndRunsNothing) {
    // Time 0 fires once a frame, so two frames give two lines.
    kova::TimerRecord record{std::string("빈"), 0.0, true};
    auto rebuilt = api().handlerKinds().restoreTimer({"timerMacro"}, record);
    ASSERT_TRUE(rebuilt.ok());
    frames(2);
    EXPECT_EQ(printed, (std::vector<std::string>{"타이머 빈: the timer names no macro to start",
                                                 "타이머 빈: the timer names no macro to start"}));
    EXPECT_EQ(liveThreads(), 0);
}

}  // namespace
