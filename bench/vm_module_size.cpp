// One long scene as the authoring tool writes it: a background, then talk lines, one instruction
// a line. For 2000, 20 000 and 200 000 lines, the time to parse it and the heap the parsed module
// keeps (mallinfo2 before the parse and after it, the text freed), per line and against the
// module's own text. The module's freeing is not timed. The first parse of each size, the one a
// player makes, is also given on its own (first_parse_us_per_line).
#include <malloc.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "vm/module/ModuleParser.h"

namespace {

const char* const kSentences[] = {
    "막차 버스가 언덕을 오르는 동안, 나는 창밖의 하늘만 올려다보고 있었다.",
    "그래도 저 어딘가에 별이 있다는 것만은 알고 있었다.",
    "골목 계단, 옥상의 빨랫줄, 문방구 앞의 뽑기 기계.",
    "…벌써 다음이 윤슬동이네.",
    "정류장 표지판은 녹슬어 있었고, 그 옆으로 좁은 계단이 언덕 위까지 이어져 있었다.",
};
const char* const kSpeakers[] = {"혼잣말", "주인공말함", "내 독백"};

std::string scene(int lines) {
    std::string s = "#hbc 1\nbody\n  call 이미지(아이디=\"BG\", 파일명=\"bg/room.png\", 효과=\"페이드\")  #lc:1 | ln:3\n";
    for (int i = 0; i < lines; ++i) {
        const std::string n = std::to_string(i + 2);
        s += "  call 토크(타입=\"" + std::string(kSpeakers[i % 3]) + "\", 타입숫자=" + std::to_string(i % 3 + 1) +
             ", 대사=\"" + kSentences[i % 5] + " (" + std::to_string(i) + ")\")  #lc:" + n + " | ln:" +
             std::to_string(i + 4) + "\n";
    }
    return s + "end\n";
}

size_t heapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

void BM_ParseScene(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    double keptPerLine = 0, textPerLine = 0, firstParse = 0;
    {
        std::string text = scene(lines);
        textPerLine = static_cast<double>(text.size()) / lines;
        const size_t before = heapInUse() - text.size();
        const auto start = std::chrono::steady_clock::now();
        auto m = vm::parseModule(text, "scene.hbx");
        firstParse = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        std::string().swap(text);
        keptPerLine = static_cast<double>(heapInUse() - before) / lines;
        if (!std::holds_alternative<vm::Module>(m)) state.SkipWithError("the module does not parse");
    }
    const std::string text = scene(lines);
    for (auto _ : state) {
        auto m = vm::parseModule(text, "scene.hbx");
        benchmark::DoNotOptimize(m);
        state.PauseTiming();  // freeing the module is not parsing
        m = vm::ParseError{};
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * lines);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["heap_per_line"] = keptPerLine;
    state.counters["text_per_line"] = textPerLine;
    state.counters["first_parse_us_per_line"] = firstParse / lines;
    state.SetLabel("items = lines; heap_per_line: bytes the parsed module keeps a line");
}
BENCHMARK(BM_ParseScene)->Arg(2000)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
