// Generated ids in one second, each holder registered at once: n timers run without an id (run takes
// GetUUID and registers), and n nodes attached under GetUUID ids. The time must grow linearly with n.
#include <benchmark/benchmark.h>

#include "api/Scene.h"
#include "api/Timer.h"
#include "api/nodes/Node.h"
#include "api_bench.h"

static void BM_GetUUIDForTimers(benchmark::State& state) {
    apibench::ApiBench b;
    const auto n = state.range(0);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) kova::Timer::create(b.api, std::nullopt, 1.0, nullptr)->run();
        state.PauseTiming();
        if (b.api._regist_.Timers.size() != static_cast<std::size_t>(n)) state.SkipWithError("ids were not distinct");
        b.api.ClearTimer();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_GetUUIDForTimers)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

static void BM_GetUUIDForNodes(benchmark::State& state) {
    apibench::ApiBench b;
    kova::Scene::create(b.api);
    const auto n = state.range(0);
    for (auto _ : state) {
        for (int i = 0; i < n; ++i) b.api.AttachDisplay(kova::Node::create(b.api, b.api.GetUUID()));
        state.PauseTiming();
        if (b.api._regist_.Display.size() != static_cast<std::size_t>(n)) state.SkipWithError("ids were not distinct");
        b.api.ClearNonPreserveDisplay();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_GetUUIDForNodes)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);
