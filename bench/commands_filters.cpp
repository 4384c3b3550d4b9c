// A frame of 50 picture nodes at the design size, with a full-screen capture under the greyscale
// filter ("필터" on an id that no node has), still or with one captured node moving every frame (the
// capture drawn again), without one (nothing changes, so nothing is drawn), and without one but with
// a node moving every frame (the whole screen drawn). "process_cpu_ms" counts every thread
// of the process (llvmpipe rasterises on threads of its own), "thread_cpu_ms" the main thread alone.
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <string>

#include "api/Scene.h"
#include "api/nodes/Sprite.h"
#include "commands_bench.h"
#include "engine/image/Image.h"

namespace {

using apibench::cpuMs;

struct FilterBench : commandbench::CommandBench {
    explicit FilterBench(bool filtered) {
        apibench::ApiBench::files.addSearchPath(KOVA_SHADER_DIR);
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

// With `moving`, one node moves every frame, so that the unfiltered screen is drawn every frame too.
void frames(benchmark::State& state, bool filtered, bool moving) {
    FilterBench bench(filtered);
    if (filtered && !bench.api.FindNode("화면")) state.SkipWithError("no capture was made");
    auto mover = bench.api.FindNode("n0");
    int step = 0;
    const double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID), thread = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    for (auto _ : state) {
        if (moving) mover->setPosition(60 + (++step % 2), 60);
        bench.director->frame();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["process_cpu_ms"] = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process) / n;
    state.counters["thread_cpu_ms"] = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread) / n;
}

void BM_FrameOf50NodesUnderAScreenFilter(benchmark::State& state) { frames(state, true, false); }
void BM_FrameOf50NodesMovingUnderAScreenFilter(benchmark::State& state) { frames(state, true, true); }
void BM_FrameOf50NodesWithoutAFilter(benchmark::State& state) { frames(state, false, false); }
void BM_FrameOf50NodesRedrawnWithoutAFilter(benchmark::State& state) { frames(state, false, true); }

}  // namespace

BENCHMARK(BM_FrameOf50NodesUnderAScreenFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOf50NodesMovingUnderAScreenFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOf50NodesWithoutAFilter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameOf50NodesRedrawnWithoutAFilter)->Unit(benchmark::kMillisecond);
