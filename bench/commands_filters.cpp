// A frame of 50 picture nodes at the design size, with a full-screen capture under the greyscale
// filter ("필터" on an id that no node has) and without one. "process_cpu_ms" counts every thread
// of the process (llvmpipe rasterises on threads of its own), "thread_cpu_ms" the main thread alone.
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <string>

#include "api/Scene.h"
#include "api/Sprite.h"
#include "commands_bench.h"
#include "engine/gfx/Image.h"

namespace {

double cpuMs(clockid_t clock) {
    timespec ts{};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

struct FilterBench : commandbench::CommandBench {
    explicit FilterBench(bool filtered) {
        files.addSearchPath(KOVA_SHADER_DIR);
        director->setFixedStep(true);
        director->setTick([this](float dt) { scheduler.tick(dt); });
        engine::Image img{120, 80, {}};
        for (int i = 0; i < 120 * 80; ++i) img.pixels.insert(img.pixels.end(), {200, 60, 40, 255});
        const auto bytes = engine::encodePng(img);
        std::ofstream(folder + "/pic.png", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                   static_cast<std::streamsize>(bytes.size()));
        for (int i = 0; i < 50; ++i) {
            auto s = kova::Sprite::create(api, "n" + std::to_string(i), "pic.png", std::nullopt, true);
            s->setPosition(60 + (i % 10) * 125, 60 + (i / 10) * 140);
            api.AttachDisplay(s);
        }
        if (filtered) {
            module("f.hbx", "body\n  call 필터(아이디=\"화면\", 타입=\"흑백\")\nend\n");
            vm.call("f.hbx");
        }
        for (int i = 0; i < 5; ++i) director->frame();
    }
    ~FilterBench() {
        director->setTick(nullptr);
        director->runScene(nullptr);
    }
};

void frames(benchmark::State& state, bool filtered) {
    FilterBench bench(filtered);
    if (filtered && !bench.api.FindNode("화면")) state.SkipWithError("no capture was made");
    const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID), thread = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) bench.director->frame();
    const double n = static_cast<double>(state.iterations());
    state.counters["process_cpu_ms"] = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process) / n;
    state.counters["thread_cpu_ms"] = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread) / n;
}

void BM_FrameOf50NodesUnderAScreenFilter(benchmark::State& state) { frames(state, true); }
void BM_FrameOf50NodesWithoutAFilter(benchmark::State& state) { frames(state, false); }

}  // namespace

BENCHMARK(BM_FrameOf50NodesUnderAScreenFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOf50NodesWithoutAFilter)->Unit(benchmark::kMillisecond);
