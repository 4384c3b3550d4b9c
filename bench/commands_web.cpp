// One frame's tick with no web request against one with twenty "인터넷연결" requests in flight to a
// server on 127.0.0.1 that takes the connections and never answers: what the transfers cost a frame.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "LoopbackSocket.h"
#include "commands/device/WebRequests.h"
#include "commands_bench.h"

namespace {

// A listening socket whose connections wait in its backlog unanswered.
struct SilentServer {
    commandtest::Listening socket = commandtest::listenOnLoopback(64);
    int port = socket.port;
    ~SilentServer() { ::close(socket.fd); }
};

void frames(benchmark::State& state, int requests) {
    SilentServer server;
    commandbench::CommandBench b;
    std::string macros;
    for (int i = 0; i < requests; ++i)
        macros += "macro 기다림" + std::to_string(i) + "\n  set 응답 = 인터넷연결(주소=\"http://127.0.0.1:" +
                  std::to_string(server.port) + "/x\", 타입=\"GET\", 인자수=0)\nend\n";
    b.module("m.hbx", macros);
    for (int i = 0; i < requests; ++i) b.vm.call("기다림" + std::to_string(i));
    for (int i = 0; i < 30; ++i) b.scheduler.tick(1.0f / 60);  // the connections are made
    for (auto _ : state) b.scheduler.tick(1.0f / 60);
    const auto& web = b.library.context().web;
    state.counters["in_flight"] = web ? double(web->inFlight()) : 0.0;
}

void BM_FrameIdle(benchmark::State& state) { frames(state, 0); }
BENCHMARK(BM_FrameIdle)->Unit(benchmark::kMicrosecond);

void BM_FrameTwentyRequestsInFlight(benchmark::State& state) { frames(state, 20); }
BENCHMARK(BM_FrameTwentyRequestsInFlight)->Unit(benchmark::kMicrosecond);

}  // namespace
