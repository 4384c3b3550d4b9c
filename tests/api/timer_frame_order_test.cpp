// The machine's per-frame entry and the global timer on one scheduler: the machine first, so a sleep
// begun in a timer callback is first counted down on the next frame.
#include "ApiFixture.h"
#include "api/FrameOrder.h"
#include "vm/Machine.h"

namespace {

using apitest::ApiTest;
using kova::Timer;

// Puts a script machine on the same scheduler as the global timer. Modules are served from
// modules_ by path, and both script handlers and timer callbacks write to log_, so its order shows
// who ran first.
class FrameOrder : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        machine_.hooks.print = [](const std::string&) {};
        machine_.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            if (auto it = modules_.find(path); it != modules_.end()) return it->second;
            return std::nullopt;
        };
        // Even a sleep of 0 seconds parks the thread until the machine's frame entry runs again,
        // which makes the order of the entries visible.
        machine_.handlers.set("T_SLEEP", [](vm::Machine& m) { m.sleep(0); });
        machine_.handlers.set("T_LOG", [this](vm::Machine&) { log_.push_back("thread woke"); });
        machine_.init();
        modules_["lib"] = "#hbc 1\nmacro 대기\n  handler T_SLEEP\nend\nmacro 로그\n  handler T_LOG\nend\n";
        modules_["s"] = "#hbc 1\nbody\n  call 대기\n  call 로그\nend\n";
        machine_.OpenHBX("lib");
        // As the player installs it: after the display API is made.
        machine_.hooks.installFrameEntry = [this] {
            // The priority, not the moment of scheduling, places this entry ahead of the global
            // timer.
            scheduler_.schedule([this](float dt) { machine_.frameEntry(dt); }, kova::frame_order::kMachineFrameEntry);
        };
        machine_.Awake();
    }

    vm::Machine machine_;
    std::map<std::string, std::string> modules_;
    std::vector<std::string> log_;
};

// On frame 1 the machine's entry has nothing to do, then the timer fires and the called script
// runs up to its sleep. On frame 2 the machine's entry wakes it and the script logs. With the
// machine after the timer, both lines would already be there after frame 1.
TEST_F(FrameOrder, ASleepBegunInATimerCallbackLastsIntoTheNextFrame) {
    auto t = Timer::create(api(), std::string("starter"), 0.0, [this](Timer&, double) {
        log_.push_back("timer fired");
        // Starts the script from inside the global timer's tick, after the machine has had its
        // turn in this frame.
        machine_.call("s");
    }, false);
    t->run();
    scheduler_.tick(1.0f / 60);
    EXPECT_EQ(log_, (std::vector<std::string>{"timer fired"}));
    scheduler_.tick(1.0f / 60);
    EXPECT_EQ(log_, (std::vector<std::string>{"timer fired", "thread woke"}));
}

TEST_F(FrameOrder, TheGlobalTimerRunsBetweenTheMachineAndEntriesOfNoPriority) {
    std::vector<std::string> order;
    // Scheduled before the machine on purpose: the expected order can then come only from the
    // priorities.
    scheduler_.schedule([&](float) { order.push_back("other"); });
    scheduler_.schedule([&](float) { order.push_back("machine"); }, kova::frame_order::kMachineFrameEntry);
    Timer::create(api(), std::string("t"), 0.0, [&](Timer&, double) { order.push_back("timer"); })->run();
    scheduler_.tick(1.0f / 60);
    EXPECT_EQ(order, (std::vector<std::string>{"machine", "timer", "other"}));
}

}  // namespace
