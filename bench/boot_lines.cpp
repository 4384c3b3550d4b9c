// Mapping a source line to its start index over a long compiled scene: a marked line, a line in a gap
// before the next marked one, and a line with no marker in the 10000 after it (every candidate tried).
#include <benchmark/benchmark.h>

#include <string>

#include "vm/module/Manifest.h"

namespace {

// 4000 instructions, marked at every third source line, each line about 60 bytes.
const std::string& scene() {
    static const std::string text = [] {
        std::string t = "#hbc 1\nbody\n";
        for (int i = 1; i <= 4000; ++i)
            t += "  call 토크(대사=\"오늘은 비가 올 것 같아요\")  #lc:" + std::to_string(i) + " | ln:" + std::to_string(3 * i) + "\n";
        return t + "end\n";
    }();
    return text;
}

void BM_StartIndexForLine(benchmark::State& state) {
    const int line = static_cast<int>(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(vm::startIndexForLine(scene(), line));
    state.SetLabel(std::to_string(scene().size() / 1024) + " KiB");
}
BENCHMARK(BM_StartIndexForLine)->Arg(6000)->Arg(6001)->Arg(13000)->Unit(benchmark::kMicrosecond);

}  // namespace
