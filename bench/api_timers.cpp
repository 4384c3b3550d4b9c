// The global timer's tick with 200 registered timers (a quarter firing every frame, the rest on
// intervals of 0.05 s, 0.5 s and 10 s), through the scheduler entry. Target: under 20 µs a tick.
#include <benchmark/benchmark.h>

#include "api/Timer.h"
#include "api_bench.h"

static void BM_GlobalTimerTick200(benchmark::State& state) {
    apibench::ApiBench b;
    long long firings = 0;
    for (int i = 0; i < 200; ++i) {
        const double interval = i % 4 == 0 ? 0.0 : i % 4 == 1 ? 0.05 : i % 4 == 2 ? 0.5 : 10.0;
        kova::Timer::create(b.api, "timer" + std::to_string(i), interval,
                            [&firings](kova::Timer&, double) { ++firings; })
            ->run();
    }
    for (auto _ : state) {
        b.scheduler.tick(1.0f / 60);
        benchmark::DoNotOptimize(firings);
    }
    state.counters["firings_per_tick"] = benchmark::Counter(double(firings) / state.iterations());
}
BENCHMARK(BM_GlobalTimerTick200)->Unit(benchmark::kMicrosecond);
