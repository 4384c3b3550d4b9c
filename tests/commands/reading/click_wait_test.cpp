// "클릭대기": the node "ClickWait" over the whole screen, the timer of its delay, the wait ended once
// by whichever comes first, and the thread held as a ThreadRef.
#include "ReadingFixture.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"

namespace {

using commandtest::ReadingTest;

class ClickWait : public ReadingTest {
protected:
    // Waits, notes that it went on, then parks itself with "멈춤": a second resume would pass it.
    void waitThenPark(const std::string& wait) {
        // 깸 counts how often the wait was passed, and 지나침 stays unset as long as nothing resumes
        // the thread again while it is parked in 멈춤.
        runBody("  call 클릭대기(" + wait + ")\n  set 깸 = 깸 + 1\n  call 멈춤()\n  set 지나침 = 1\n");
    }
    // Node and timer are looked up by name at each call, so a null result means that the wait has
    // removed them.
    std::shared_ptr<kova::Node> node() { return api().FindNode("ClickWait"); }
    std::shared_ptr<kova::Timer> timer() { return api().FindTimer("KOVA_ClickWait_Update"); }
};

TEST_F(ClickWait, TheNodeCoversTheScreenAboveTheTextWindowAndNamesTheThread) {
    waitThenPark("대기시간=3");
    auto n = node();
    ASSERT_TRUE(n);
    EXPECT_EQ(n->contentSize(), std::make_pair(99999.0, 99999.0));
    EXPECT_EQ(n->touchPriority, 55000);
    // The node and the timer both carry the index of the waiting thread, 1 here, so either can end
    // the wait.
    EXPECT_EQ(n->callstack, 1.0);
    // The handler is known by a kind name, which lets a saved node get its handler back, as the
    // last test does.
    EXPECT_EQ(n->touchKinds.up, "resumeThread");
    ASSERT_TRUE(timer());
    EXPECT_EQ(timer()->userdata["waitsec"], 3.0);
    EXPECT_EQ(timer()->userdata["callstack"], 1);
    EXPECT_EQ(var("깸"), vm::Value());
}

TEST_F(ClickWait, ATapEndsItOnceAndTheDelayDoesNothingAfterwards) {
    waitThenPark("대기시간=3");
    frames(60);
    EXPECT_EQ(var("깸"), vm::Value());
    tap();
    EXPECT_EQ(num("깸"), 1);
    EXPECT_FALSE(node());
    EXPECT_FALSE(timer());
    // 180 frames are three seconds, so the whole delay passes again after the tap. A timer left
    // behind would fire in this span and set 지나침.
    frames(3 * 60);
    EXPECT_EQ(num("깸"), 1);
    EXPECT_EQ(var("지나침"), vm::Value()) << "nothing resumed the thread a second time";
}

TEST_F(ClickWait, TheDelayEndsItWhenNoTapCame) {
    waitThenPark("대기시간=0.5");
    // At 60 frames a second the delay of 0.5 is 30 frames. 29 are still too few, and two more go
    // past it.
    frames(29);
    EXPECT_EQ(var("깸"), vm::Value());
    frames(2);
    EXPECT_EQ(num("깸"), 1);
    EXPECT_FALSE(node());
    // The reverse of the tap test: once the delay has ended the wait, a tap must find nothing that
    // resumes the parked thread.
    tap();
    EXPECT_EQ(var("지나침"), vm::Value());
}

TEST_F(ClickWait, WithoutADelayOnlyATapEndsIt) {
    waitThenPark("");
    EXPECT_FALSE(timer());
    frames(600);
    EXPECT_EQ(var("깸"), vm::Value());
    tap(10, 10);
    EXPECT_EQ(num("깸"), 1);
}

// A word is no number and counts as a wait of zero, so the auto-read delay of 0.25 is used for the
// timer.
TEST_F(ClickWait, TheAutoReadDelayServesWhenTheWaitIsZero) {
    api().AutoreadSpeed = 0.25;
    waitThenPark("대기시간=\"잠깐\"");
    ASSERT_TRUE(timer());
    EXPECT_EQ(timer()->userdata["waitsec"], 0.25);
}

TEST_F(ClickWait, ANodeAboveItTakesTheTapInstead) {
    waitThenPark("");
    auto gui = kova::Node::create(api(), "버튼");
    gui->setContentSize(200.0, 200.0);
    gui->node->setAnchorPoint({0, 0});
    // With its anchor at the corner the button covers 540 to 740 across and 260 to 460 up, so the
    // tap at 640, 360 hits its centre and the one at 10, 10 misses it.
    gui->node->setPosition(540, 260);
    // Higher than the 55000 of the wait's node, so the button is asked first.
    gui->touchPriority = 60000;
    int taps = 0;
    gui->onTouchUp = [&taps](std::optional<engine::Vec2>, kova::Node&) { ++taps; };
    api().AttachDisplay(gui);
    api().touchManager().registNode(gui);
    tap(640, 360);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(var("깸"), vm::Value());
    tap(10, 10);
    EXPECT_EQ(num("깸"), 1);
}

// Both waits use the same node name, so the second takes the place of the first. The first thread
// stays parked, and the tap must resume only the second.
TEST_F(ClickWait, ASecondWaitReplacesTheFirstWhoseThreadIsNeverResumedByIt) {
    runBody("  call 클릭대기()\n  set 첫째 = 1\n");
    runBody("  call 클릭대기()\n  set 둘째 = 1\n");
    tap();
    EXPECT_EQ(num("둘째"), 1);
    EXPECT_EQ(var("첫째"), vm::Value());
    EXPECT_FALSE(node());
}

TEST_F(ClickWait, ASecondWaitWithoutADelayIsNotEndedByTheFirstsTimer) {
    runBody("  call 클릭대기(대기시간=0.5)\n  set 첫째 = 1\n");
    ASSERT_TRUE(timer());
    // Written: the first call's argument lasts while its macro waits.
    runBody("  call 클릭대기(대기시간=0)\n  set 둘째 = 1\n");
    EXPECT_FALSE(timer()) << "the first wait's delay went with it";
    // 60 frames are one second, twice the first delay. A timer that survived the replacement would
    // have ended one of the waits by now.
    frames(60);
    EXPECT_EQ(var("첫째"), vm::Value());
    EXPECT_EQ(var("둘째"), vm::Value()) << "the second waits for a tap only";
    tap();
    EXPECT_EQ(num("둘째"), 1);
}

TEST_F(ClickWait, AWaitWhoseThreadEndedResumesNothing) {
    waitThenPark("대기시간=1");
    // The threads end, as at a load, and another thread takes the same index and parks.
    vm().discardThreads();
    runBody("  call 멈춤()\n  set 남의 = 1\n");
    // One thread is left, at the index the wait had remembered. Resuming by index alone would wake
    // this stranger, so the wait must hold on to the thread itself.
    ASSERT_EQ(vm().loops().size(), 1u);
    tap();
    // 90 frames exceed the delay of one second, so the timer's route is tried as well as the
    // tap's.
    frames(90);
    EXPECT_EQ(var("남의"), vm::Value()) << "the wait belonged to the thread that ended";
    EXPECT_EQ(var("깸"), vm::Value());
}

TEST_F(ClickWait, ANodeRestoredFromASaveResumesTheThreadOfItsIndex) {
    runBody("  call 멈춤()\n  set 깸 = 1\n");
    const nlohmann::json record = node() ? node()->serialize() : nlohmann::json();
    ASSERT_FALSE(node());
    // The node is built by hand with the fields a restored one needs. It has only the index 1 and
    // no reference to a thread, so here the index has to be enough.
    auto restored = kova::Node::create(api(), "ClickWait");
    restored->callstack = 1;
    // The handler is made from its kind name alone, and the result carries an error text when that
    // fails.
    auto handler = api().handlerKinds().touch(kova::HandlerDescriptor{"resumeThread"});
    ASSERT_TRUE(handler.ok()) << handler.error;
    restored->onTouchUp = handler.value;
    restored->setContentSize(99999.0, 99999.0);
    restored->touchPriority = 55000;
    api().AttachDisplay(restored);
    api().touchManager().registNode(restored);
    tap();
    EXPECT_EQ(num("깸"), 1);
    EXPECT_FALSE(node());
}

}  // namespace
