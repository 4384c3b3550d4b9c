#include "engine/media/Scheduler.h"

#include <benchmark/benchmark.h>

// One frame of a scheduler holding 100 entries: 80 per-frame, 20 on a 0.1 s interval.
static void BM_SchedulerTick100(benchmark::State& state) {
    engine::Scheduler scheduler;
    long long sum = 0;
    for (int i = 0; i < 100; ++i) {
        if (i % 5)
            scheduler.schedule([&sum, i](float) { sum += i; }, i % 3);
        else
            scheduler.scheduleInterval([&sum](float) { sum += 1; }, 0.1f);
    }
    for (auto _ : state) {
        scheduler.tick(1.0f / 60.0f);
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_SchedulerTick100);
