// Threads held outside the machine through a real save and load: the thread "전환" resumes on its
// first tick, and a thread waiting for a web reply or for the device side, each saved before it went
// on and resumed by the load's wait holders; the old answer finds no thread.
#include <chrono>
#include <thread>

#include "FakeAndroid.h"
#include "HttpServer.h"
#include "SlotFixture.h"
#include "commands/OutsideWaits.h"

namespace {

using commandtest::SlotTest;
using nlohmann::json;

class SlotWaits : public SlotTest {
protected:
    // Loads slot 1 and fails on either message, the refusal of the load or the failure of the
    // restore. A fatal assertion here leaves only this helper, so the calling test still runs its
    // own checks.
    void loadSlot() {
        runBody("  call 불러오기(번호=1)\n");
        loadFrames();
        ASSERT_FALSE(printedLine("불러오기: ")) << "refused";
        ASSERT_FALSE(printedLine("the restore failed"));
    }
    json savedWaits() { return readJson(slotPath("1", "hxvm_state"))["waits"]; }
};

TEST_F(SlotWaits, AThreadSavedBeforeItsTransitionsFirstTickGoesOnAfterTheLoad) {
    // No pictures: the transition is not drawn, and its thread still waits for the first tick.
    run("sleeper.hbx");
    // The assignment after the call is the marker: it runs only once the thread has got past the
    // transition.
    runBody("  call 전환(아이디=\"BG\", 이미지=\"없음.png\", 인자이미지=\"없음2.png\", 시간=1)\n  set 전환후 = 1\n");
    run("saver.hbx");
    // Waits are stored as thread positions; sleeper.hbx was started first, and the waiting thread
    // is stored as 2.
    EXPECT_EQ(savedWaits()["transition"], json::array({2})) << savedWaits();
    frames(2);
    ASSERT_EQ(num("전환후"), 1) << "the transition resumes its thread on the first tick";

    // The original thread has already set the marker to 1. Cleared here, it can become 1 again
    // only through the thread the load brings back.
    vm().assign("전환후", 0.0);
    loadSlot();
    EXPECT_EQ(num("전환후"), 1) << "the restored thread went on";
    run("saver.hbx");
    EXPECT_FALSE(savedWaits().contains("transition")) << "nothing waits any more";
}

TEST_F(SlotWaits, AThreadWaitingForAWebReplyResumesWithZeroAfterTheLoadAndTheOldReplyIsDropped) {
    commandtest::HttpServer server;
    // The body adds to its counter instead of setting a flag, so a thread resumed twice would
    // leave 2.
    module("web.hbx", "body\n  set 응답 = 인터넷연결(주소=\"" + server.url("/hang") +
                          "\", 타입=\"GET\", 인자수=0)\n  set 끝 = 끝 + 1\nend\n");
    run("sleeper.hbx");
    run("web.hbx");
    // The server answers in real time, not in frames, so this polls for up to 100 turns of 5 ms
    // and stops at the first request. The save must come after the request went out and before any
    // reply.
    for (int i = 0; i < 100 && server.requests().empty(); ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(server.requests().size(), 1u);
    run("saver.hbx");
    EXPECT_EQ(savedWaits()[commands::kOutsideWaits], json::array({2})) << savedWaits();

    loadSlot();
    EXPECT_EQ(num("끝"), 1) << "the restored thread resumed";
    EXPECT_EQ(var("응답"), vm::Value(0.0));
    // The held reply is let go only after the load, when the thread that asked for it has been
    // replaced. The 30 turns of 5 ms below give it time to arrive.
    server.release();
    for (int i = 0; i < 30; ++i) {
        frames(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(num("끝"), 1) << "the reply to the request before the load resumes nothing";
    EXPECT_EQ(server.requests().size(), 1u) << "nothing is sent again";
}

class SlotDeviceWait : public SlotWaits {
protected:
    // Adds the fake device to the base fixture's services; the test keeps its own pointer to count
    // the calls and to send the late answer.
    commands::CommandLibrary::Services services() override {
        commands::CommandLibrary::Services s = SlotWaits::services();
        s.device = android;
        return s;
    }
    std::shared_ptr<commandtest::FakeAndroid> android = std::make_shared<commandtest::FakeAndroid>();
};

TEST_F(SlotDeviceWait, AThreadWaitingForTheDeviceResumesWithZeroAfterTheLoadAndTheLateAnswerDoesNothing) {
    module("download.hbx", "body\n  set 받음 = 확장파일다운로드()\n  set 끝 = 끝 + 1\nend\n");
    run("sleeper.hbx");
    run("download.hbx");
    ASSERT_EQ(android->calls.size(), 1u);
    run("saver.hbx");
    EXPECT_EQ(savedWaits()[commands::kOutsideWaits], json::array({2})) << savedWaits();

    loadSlot();
    EXPECT_EQ(num("끝"), 1) << "the restored thread resumed";
    EXPECT_EQ(var("받음"), vm::Value(0.0));
    EXPECT_EQ(android->calls.size(), 1u) << "nothing is sent again";

    android->downloadEnded(7);
    // Checked before any frame runs, since a timer started by the answer could fire and be gone
    // after the frames below.
    for (const auto& t : api()._regist_.Timers.values())
        EXPECT_NE(t->kind, "deviceWaitResume") << "the load ended the wait: the answer starts nothing";
    frames(90);
    EXPECT_EQ(num("끝"), 1) << "the answer to the download before the load resumes nothing";
    EXPECT_EQ(var("받음"), vm::Value(0.0));
    // The wait ended by the load must not block later downloads: the count goes from 1 to 2.
    run("download.hbx");
    EXPECT_EQ(android->calls.size(), 2u) << "a new download is taken";
}

TEST_F(SlotWaits, AStoredWaitOfAPositionNoThreadCanHaveIsRefused) {
    run("saver.hbx");
    json hx = readJson(slotPath("1", "hxvm_state"));
    // Two numbers far outside any integer range, one of each sign, then zero, which is no valid
    // position, and a string where an array belongs.
    for (const char* bad : {"[1e300]", "[-1e300]", "[0]", "\"1\""}) {
        for (const char* holder : {"transition", "outside"}) {
            // Replaces all the waits, so each of the eight passes has a single bad holder while
            // the rest of the slot stays as it was saved.
            hx["waits"] = {{holder, json::parse(bad)}};
            writeText(slotPath("1", "hxvm_state"), hx.dump());
            auto read = commands::readSlot(ctx(), "1");
            // readSlot gives a string in place of the slot when it refuses it, and that message
            // must name the holder at fault.
            ASSERT_TRUE(std::holds_alternative<std::string>(read)) << holder << " " << bad;
            EXPECT_NE(std::get<std::string>(read).find(holder), std::string::npos) << std::get<std::string>(read);
        }
    }
}

}  // namespace
