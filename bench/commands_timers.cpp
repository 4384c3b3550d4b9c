// A tick of the global timer with 200 script timers of "타이머" firing at once, each starting a
// thread of a one-line macro, beside 200 plain timers that start the same thread directly. The
// script timers allocate nothing beyond the threads they start.
#include <benchmark/benchmark.h>

#include "api/Timer.h"
#include "commands_bench.h"

namespace {

constexpr const char* kMacro = "macro 한바퀴씩세는긴이름의매크로\n  set 횟수 = 횟수 + 1\nend\n";

void BM_TwoHundredScriptTimersFiring(benchmark::State& state) {
    commandbench::CommandBench b;
    b.module("m.hbx", kMacro);
    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "  call 타이머(아이디=\"timer" + std::to_string(i) + "\", 매크로=\"한바퀴씩세는긴이름의매크로\", 시간=0)\n";
    b.module("timers.hbx", "body\n" + body + "end\n");
    b.vm.call("timers.hbx");
    b.scheduler.tick(1.0f / 60);
    const std::size_t before = allocationCount();
    for (auto _ : state) b.scheduler.tick(1.0f / 60);
    const double perTick = double(allocationCount() - before) / double(state.iterations());
    state.counters["allocations_per_tick"] = perTick;
    state.counters["allocations_per_firing"] = perTick / 200;
}
BENCHMARK(BM_TwoHundredScriptTimersFiring)->Unit(benchmark::kMicrosecond);

void BM_TwoHundredDirectThreadStarts(benchmark::State& state) {
    commandbench::CommandBench b;
    b.module("m.hbx", kMacro);
    const std::string macro = "한바퀴씩세는긴이름의매크로";
    for (int i = 0; i < 200; ++i)
        kova::Timer::create(b.api, "timer" + std::to_string(i), 0.0, [&b, &macro](kova::Timer&, double) { b.vm.call(macro); })
            ->run();
    b.scheduler.tick(1.0f / 60);
    const std::size_t before = allocationCount();
    for (auto _ : state) b.scheduler.tick(1.0f / 60);
    const double perTick = double(allocationCount() - before) / double(state.iterations());
    state.counters["allocations_per_tick"] = perTick;
    state.counters["allocations_per_firing"] = perTick / 200;
}
BENCHMARK(BM_TwoHundredDirectThreadStarts)->Unit(benchmark::kMicrosecond);

}  // namespace
