// The table of storable callback kinds: the API's own kinds, listed in registration order, the tags
// their installers set, callbacks built again from saved records, and kinds that are refused.
#include "api/HandlerKinds.h"

#include "TextNodeFixture.h"
#include "TouchFixture.h"
#include "api/Api.h"
#include "api/animation/AnimMgr.h"
#include "api/animation/Tremble.h"
#include "api/nodes/RenderTexture.h"
#include "vm/Machine.h"

namespace {

using kova::HandlerDescriptor;
using kova::HandlerKinds;
using kova::TimerRecord;
using nlohmann::json;

class HandlerKindsTest : public apitest::TouchTest {
protected:
    HandlerKinds& kinds() { return api().handlerKinds(); }
    std::shared_ptr<kova::Node> top(const std::string& id) {
        auto n = kova::Node::create(api(), id);
        api().AttachDisplay(n);
        return n;
    }
    // Copies the timer's state, so the record can be used after the timer has stopped. An unset
    // time is saved as 0.
    static TimerRecord recordOf(const kova::Timer& t) {
        return TimerRecord{t.id, t.time.value_or(0), t.rep, t.playing, t.count, t.userdata};
    }
};

TEST_F(HandlerKindsTest, TheApisKindsInRegistrationOrderAndALaterRegistrationReplacesInPlace) {
    const std::vector<std::string> api = {"keyframeStep", "shakeStep", "spriteFrameStep", "renderTextureUpdate",
                                          "textEntryOn",  "textEntryOff", "nothing"};
    EXPECT_EQ(kinds().names(), api);
    // Neither sorted nor reversed, so a table that ordered its names by anything but registration
    // would fail the comparison.
    const std::vector<std::string> more = {"zeta", "alpha", "gestureMacro", "keyMacro", "b", "a", "timerMacro", "c"};
    for (const auto& name : more) kinds().add(name, {});
    HandlerKinds::Kind replacement;
    bool called = false;
    replacement.timer = [&called](const HandlerDescriptor&) -> kova::Timer::Function {
        called = true;
        return [](kova::Timer&, double) {};
    };
    // The name is already second in the list. The expected list holds it once and in its old
    // place, so the new entry must take over that slot rather than be appended.
    kinds().add("shakeStep", std::move(replacement));
    std::vector<std::string> expected = api;
    expected.insert(expected.end(), more.begin(), more.end());
    EXPECT_EQ(kinds().names(), expected);
    auto rebuilt = kinds().restoreTimer({"shakeStep"}, TimerRecord{});
    EXPECT_TRUE(rebuilt.ok()) << rebuilt.error;
    EXPECT_TRUE(called);
}

TEST_F(HandlerKindsTest, AnUnknownKindOrOneOfAnotherSortIsRefusedAndBuildsNothing) {
    // Counted before the refused calls. Together with the lookup of t below it shows that a
    // refusal leaves no timer behind in the registry.
    const size_t timers = api()._regist_.Timers.size();
    auto unknown = kinds().restoreTimer({"noSuchKind"}, TimerRecord{std::string("t")});
    EXPECT_EQ(unknown.error, "unknown callback kind 'noSuchKind'");
    EXPECT_EQ(unknown.value, nullptr);
    auto touchForTimer = kinds().restoreTimer({"textEntryOn"}, TimerRecord{std::string("t")});
    EXPECT_EQ(touchForTimer.error, "callback kind 'textEntryOn' is not one for a timer");
    EXPECT_EQ(api()._regist_.Timers.size(), timers);
    EXPECT_EQ(api().FindTimer("t"), nullptr);

    // The kind used here is one for timers, so asking for it as a touch fails as the reverse did
    // above. The calls after it try the remaining sorts, each with a name registered for another
    // one.
    EXPECT_EQ(kinds().touch({"nothing"}).error, "callback kind 'nothing' is not one for a touch");
    EXPECT_FALSE(kinds().touch({"nothing"}).value);
    EXPECT_FALSE(kinds().exit({"textEntryOn"}).ok());
    EXPECT_FALSE(kinds().key({"keyframeStep"}).ok());
    EXPECT_FALSE(kinds().gesture({"shakeStep"}).ok());
    EXPECT_FALSE(kinds().trigger({"renderTextureUpdate"}).ok());
    EXPECT_EQ(kinds().exit({""}).error, "unknown callback kind ''");
}

TEST(HandlerDescriptorJson, RoundTripAndMalformedDescriptors) {
    HandlerDescriptor d{"triggerCall", "매크로", "변수"};
    EXPECT_EQ(d.toJson(), (json{{"kind", "triggerCall"}, {"macro", "매크로"}, {"variable", "변수"}}));
    auto back = HandlerDescriptor::fromJson(d.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->kind, "triggerCall");
    EXPECT_EQ(back->macro, "매크로");
    EXPECT_EQ(back->variable, "변수");
    // An unset macro and variable are left out of the JSON instead of being written as empty
    // strings.
    EXPECT_EQ(HandlerDescriptor{"nothing"}.toJson(), (json{{"kind", "nothing"}}));
    // Refused are values that are no object, an object without a kind, and a kind, macro or
    // variable that is not a string.
    for (const json& bad : {json::array(), json("nothing"), json::object(), json{{"kind", 3}},
                            json{{"kind", "keyMacro"}, {"macro", 5}}, json{{"kind", "x"}, {"variable", json::array()}}})
        EXPECT_FALSE(HandlerDescriptor::fromJson(bad)) << bad.dump();
    // A null macro counts as absent, unlike the number 5 above.
    EXPECT_TRUE(HandlerDescriptor::fromJson(json{{"kind", "x"}, {"macro", nullptr}}));
}

TEST_F(HandlerKindsTest, ATrembleIsTaggedAndComesBackFromItsRecord) {
    auto n = top("n");
    n->setPosition(100, 200);
    auto t = kova::startTremble(*n, 4, 10);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, "shakeStep");
    // Lets the tremble get under way, so that the saved elapsed belongs to the middle of a run and
    // the last check can tell a resumed timer from a restarted one.
    frames(3);
    const TimerRecord saved = recordOf(*t);
    t->stop();
    // Cleared by hand so that the flag can be true further down only because restoring set it.
    n->isRunnVibe.reset();
    auto rebuilt = kinds().restoreTimer({t->kind}, saved);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    EXPECT_EQ(api().FindTimer(*saved.id), rebuilt.value);
    EXPECT_EQ(rebuilt.value->kind, "shakeStep");
    EXPECT_TRUE(n->isRunnVibe.value_or(false)) << "the node trembles again";
    EXPECT_EQ(rebuilt.value->userdata["elapsed"], saved.userdata["elapsed"]);
}

TEST_F(HandlerKindsTest, AKeyframeTimerIsTaggedAndRejoinsTheManager) {
    // One node with two keyframes: v is 0 at frame 0 and 255 at frame 60, a second at 60 frames
    // per second. The name inside the JSON is the one run() is given below.
    const json fade = {{"name", "페이드"},
                       {"ln", 1},
                       {"nodes",
                        {{{"idx", 1.0},
                          {"ln", 2},
                          {"frames",
                           {{{"frame", 0.0}, {"ln", 3}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 0}}}}},
                            {{"frame", 60.0}, {"ln", 3}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 255}}}}}}}}}}};
    api().animMgr().registAnimation(vm::AnimationRecord{fade.dump(), 1, 10});
    auto n = top("n");
    int ended = 0;
    api().animMgr().run("페이드", 0, 0, std::nullopt, 1.0 / 60, 1, n, "", [&ended] { ++ended; });
    frames(10);
    auto t = api().FindTimer("n_ATL_TIMER");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->kind, "keyframeStep");
    const TimerRecord saved = recordOf(*t);
    // Takes the original out, so what finishes the fade is the rebuilt timer. The 10 frames before
    // and 70 after pass frame 60 with room to spare.
    api().ClearTimer();
    auto rebuilt = kinds().restoreTimer({"keyframeStep"}, saved);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    EXPECT_EQ(rebuilt.value->kind, "keyframeStep");
    frames(70);
    EXPECT_EQ(n->opacity, 255) << "the restored animation played to its end";
    EXPECT_EQ(ended, 0) << "a finishing callback is not kept";
    EXPECT_EQ(api().FindTimer("n_ATL_TIMER"), nullptr);
}

TEST_F(HandlerKindsTest, APlainTimerKindIsBuiltFromTheRecordAndRunsOnlyWhenItPlayed) {
    auto rt = kova::RenderTexture::create(api(), "rt", 64, 64, {});
    api().AttachDisplay(rt);
    ASSERT_NE(rt->timer, nullptr);
    EXPECT_EQ(rt->timer->kind, "renderTextureUpdate");
    TimerRecord saved = recordOf(*rt->timer);
    saved.id = "saved";
    auto rebuilt = kinds().restoreTimer({"renderTextureUpdate"}, saved);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    EXPECT_EQ(api().FindTimer("saved"), rebuilt.value);
    // The record names the node by id and not by pointer. The test still owns the node after
    // detaching it, so the rebuilt function notices the loss through the registry and not through
    // the object's lifetime.
    EXPECT_EQ(rebuilt.value->userdata, (json{{"uid", "rt"}}));
    EXPECT_EQ(rebuilt.value->time, 0);
    api().DetachDisplay(rt);
    frames(1);
    EXPECT_EQ(api().FindTimer("saved"), nullptr) << "the rebuilt function stops once its node is gone";

    saved.id = "paused";
    // A record saved while paused gives a timer that is returned to the caller but not registered.
    // It builds although the node is detached by now: restoring does not insist on finding it.
    saved.playing = false;
    auto paused = kinds().restoreTimer({"renderTextureUpdate"}, saved);
    ASSERT_TRUE(paused.ok());
    EXPECT_FALSE(paused.value->playing);
    EXPECT_EQ(api().FindTimer("paused"), nullptr);
}

TEST_F(HandlerKindsTest, ADeferredTouchDeliveryIsTaggedNothing) {
    button("b", 0, 0, 100, 100);
    tap(50, 50);
    std::vector<std::string> tags;
    // No frame has run since the tap, so both deliveries still wait as timers.
    for (const auto& t : api()._regist_.Timers.values()) tags.push_back(t->kind);
    EXPECT_EQ(tags, (std::vector<std::string>{"nothing", "nothing"})) << "the touch-down and touch-up deliveries";
    auto rebuilt = kinds().restoreTimer({"nothing"}, TimerRecord{std::nullopt, 0.0, false});
    ASSERT_TRUE(rebuilt.ok());
    // One frame delivers the two waiting touches; a rebuilt timer that delivered again would add a
    // third entry.
    frames(1);
    EXPECT_EQ(events_, (std::vector<std::string>{"down:b", "up:b"})) << "the stored form delivers nothing more";
}

class TextEntryKinds : public apitest::TextNodeTest {};

TEST_F(TextEntryKinds, ATextFieldsTouchCallbacksAreTaggedAndBuiltAgainTheyOpenAndCloseTextEntry) {
    auto t = kova::TextInput::create(api(), "t", "이름", "", "NanumMyeongjo", 24);
    api().AttachDisplay(t);
    EXPECT_EQ(t->touchKinds.up, "textEntryOn");
    EXPECT_EQ(t->touchKinds.miss, "textEntryOff");
    EXPECT_EQ(t->touchKinds.down, "");
    auto on = api().handlerKinds().touch({t->touchKinds.up});
    auto off = api().handlerKinds().touch({t->touchKinds.miss});
    ASSERT_TRUE(on.ok() && off.ok());
    // The callback takes the node as an argument and needs no touch point, so one rebuilt from the
    // tag alone works on the field passed to it.
    on.value(std::nullopt, *t);
    EXPECT_TRUE(t->engineInput()->hasFocus());
    off.value(std::nullopt, *t);
    EXPECT_FALSE(t->engineInput()->hasFocus());
    auto plain = kova::Node::create(api(), "plain");
    on.value(std::nullopt, *plain);  // not a text field: nothing
}

}  // namespace
