// "이미지" through its libdef macro: 100 calls with the usual arguments under 100 ids, each replacing
// the node of the previous pass, the picture read and decoded in the background (the loader's own
// thread), so the figure is the main thread's time per call. Target: under 50 µs a call.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "commands_bench.h"
#include "engine/Director.h"
#include "engine/image/Image.h"

namespace {

constexpr int kCalls = 100;

double threadCpuUs() { return 1e3 * apibench::threadCpuMs(); }

void BM_ImageCommandThroughLibdef(benchmark::State& state) {
    commandbench::CommandBench b;
    engine::Image img{64, 64, {}};
    img.pixels.assign(64 * 64 * 4, 200);
    auto bytes = engine::encodePng(img);
    std::filesystem::create_directories(b.folder + "/bg");
    std::ofstream(b.folder + "/bg/pic.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    b.api.IMAGES.set("image/bg/pic.png", {64, 64});
    std::string body = "macro 백번\n";
    for (int i = 0; i < kCalls; ++i)
        body += "  call 이미지(아이디=\"그림" + std::to_string(i) +
                "\", 파일명=\"bg/pic.png\", 위치=\"왼쪽상단\", 크기=\"원본크기\", 투명도=200, 효과=\"페이드\", "
                "북마크이동=\"눌림\")\n";
    b.module("images.hbx", body + "end\n");
    const std::string macro = "백번";
    double cpu = 0;
    for (auto _ : state) {
        const double start = threadCpuUs();
        b.vm.call(macro);
        cpu += threadCpuUs() - start;
        state.PauseTiming();
        b.director->frame();  // pictures arrive, effects step
        state.ResumeTiming();
    }
    state.counters["thread_cpu_us_per_call"] = cpu / (static_cast<double>(state.iterations()) * kCalls);
}
BENCHMARK(BM_ImageCommandThroughLibdef)->Unit(benchmark::kMicrosecond);

}  // namespace
