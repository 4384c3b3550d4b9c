// Parsing the story scene, which every start of the story does: the file as written, and the same
// module with its talk lines repeated to the story's full 1771 instructions, to see where a whole
// story stands against the 10 ms it may take.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>

#include "vm/module/ModuleParser.h"

namespace {

std::string storyText() {
    std::ifstream in(std::string(KOVA_SOURCE_DIR) + "/game/story/시나리오.hbx", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The story with body lines appended until it holds the given number of instructions.
std::string grown(const std::string& text, int instructions) {
    const size_t bodyAt = text.find("\nbody\n");
    const size_t endAt = text.rfind("\nend");
    if (bodyAt == std::string::npos || endAt == std::string::npos) return text;
    std::string lines;
    int have = 0;
    for (size_t p = bodyAt + 6; p < endAt;) {
        size_t e = text.find('\n', p);
        std::string line = text.substr(p, e - p);
        if (line.rfind("  ", 0) == 0) lines += line + "\n", ++have;
        p = e + 1;
    }
    std::string extra;
    for (int n = have; n < instructions && have > 0;)
        for (size_t p = 0; p < lines.size() && n < instructions; ++n) {
            size_t e = lines.find('\n', p);
            extra += lines.substr(p, e - p + 1);
            p = e + 1;
        }
    return text.substr(0, endAt + 1) + extra + text.substr(endAt + 1);
}

void parse(benchmark::State& state, const std::string& text) {
    for (auto _ : state) {
        auto m = vm::parseModule(text, "scene/시나리오.hbx");
        if (!std::holds_alternative<vm::Module>(m)) state.SkipWithError("the module does not parse");
        benchmark::DoNotOptimize(m);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_ParseStoryAsWritten(benchmark::State& state) { parse(state, storyText()); }
BENCHMARK(BM_ParseStoryAsWritten)->Unit(benchmark::kMillisecond);

void BM_ParseStoryAtFullLength(benchmark::State& state) { parse(state, grown(storyText(), 1771)); }
BENCHMARK(BM_ParseStoryAtFullLength)->Unit(benchmark::kMillisecond);

}  // namespace
