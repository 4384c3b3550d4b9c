#pragma once
// A display API table on an offscreen window, a scheduler and a fixed wall clock, for benchmarks.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>

#include "api/Api.h"
#include "engine/gfx/Director.h"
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
