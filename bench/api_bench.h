#pragma once
// A display API table on an offscreen window, a scheduler and a fixed wall clock, for benchmarks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <functional>
#include <string>

#include "api/Api.h"
#include "base/BackgroundWriter.h"
#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/media/Scheduler.h"
#include "engine/platform/FileUtils.h"

namespace apibench {

// The CPU time of a clock (CLOCK_THREAD_CPUTIME_ID, CLOCK_PROCESS_CPUTIME_ID) in milliseconds.
inline double cpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}
inline double threadCpuMs() { return cpuMs(CLOCK_THREAD_CPUTIME_ID); }

// Saves timed whole: the main thread's part (its wall and CPU time in the counters), then the
// slot writer's until the slot is in place with its flushes. The old slot's removal after the swap,
// which no reader waits for, is left out.
inline void timeSaves(benchmark::State& state, engine::Director& director, const std::function<void()>& save) {
    double mainMs = 0, mainCpuMs = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const double cpu = threadCpuMs();
        save();
        mainCpuMs += threadCpuMs() - cpu;
        mainMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        director.writer().wait();
        state.PauseTiming();
        director.writer().drain();
        state.ResumeTiming();
    }
    state.counters["main_thread_ms"] = mainMs / static_cast<double>(state.iterations());
    state.counters["main_thread_cpu_ms"] = mainCpuMs / static_cast<double>(state.iterations());
}

struct ApiBench {
    static std::string makeFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-api-bench-XXXXXX").string();
        return mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
    }

    std::unique_ptr<engine::Window> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        return engine::Window::open({"api bench", 320, 180, false, {1280, 720}});
    }();
    std::unique_ptr<engine::Director> director = std::make_unique<engine::Director>(*window);
    std::string folder = makeFolder();
    engine::Scheduler scheduler;
    engine::FileUtils files{folder, folder + "/writable"};
    kova::Api api{kova::Platform{*director, scheduler, files, [] { return 1'700'000'000.0; }}};

    ~ApiBench() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

}  // namespace apibench
