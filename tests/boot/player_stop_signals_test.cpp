// SIGTERM, SIGINT and SIGHUP end a run, drawn or not, as its time limit does: the persistent
// variables flushed, the final dump written, status 0.
#include <signal.h>

#include <chrono>
#include <functional>
#include <thread>

#include "PlayerFixture.h"

using namespace playertest;

namespace {

// "$n" counts on every tenth of a second, so the once-a-second flush leaves the file behind it.
const char* kCounting =
    "#hbc 1\nbody\n  label 위\n  set $n = $n + 1\n  call 대기(시간=0.1)\n  goto 위\nend\n";

bool within(std::chrono::seconds limit, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool exited(pid_t pid) {
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

TEST_F(PlayerTest, AStopSignalEndsTheRunAsItsTimeLimitDoes) {
    package(kCounting);
    const std::string going = dir_.path("going.json");
    inputScript({{{"t", 2}, {"dump", going}}});
    struct Case {
        int signal;
        const char* name;
        bool drawn;
    };
    const Case cases[] = {{SIGTERM, "SIGTERM", false}, {SIGINT, "SIGINT", false}, {SIGHUP, "SIGHUP", false},
                          {SIGTERM, "SIGTERM", true},  {SIGINT, "SIGINT", true},  {SIGHUP, "SIGHUP", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.drawn ? ", drawn" : ", not drawn"));
        fs::remove_all(writable());
        fs::remove(going);
        std::vector<std::string> args{"--input", dir_.path("input.jsonl")};
        if (!c.drawn) args.push_back("--no-draw");
        pid_t pid = start(args);
        ASSERT_GT(pid, 0);
        // No time limit: only the signal ends the run.
        const bool ready = within(std::chrono::seconds(60), [&] { return fs::exists(going) || exited(pid); });
        kill(pid, ready ? c.signal : SIGKILL);
        if (!within(std::chrono::seconds(60), [&] { return exited(pid); })) kill(pid, SIGKILL);
        PlayerResult r = finish(pid);
        ASSERT_TRUE(ready) << r.err;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(r.contains(std::string("kova: ") + c.name + ": the run ends")) << r.err;
        ASSERT_TRUE(r.dump.is_object()) << r.err;
        EXPECT_GT(r.dump["time"].get<double>(), 2.0);
        // The file holds the count the run ended with, not the one the last periodic flush wrote.
        json stored = json::parse(read("writable/UserDefault.data"), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << read("writable/UserDefault.data");
        EXPECT_EQ(stored["$n"], r.dump["variables"]["$n"]);
    }
}
