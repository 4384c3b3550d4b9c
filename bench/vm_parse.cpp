// Module parsing as modules grow: a body where every other instruction is a label and the rest
// test and jump to them, the shape the authoring tool gives long scenes. Time should grow with
// the module, not with its square: 20 000 instructions about ten times 2000.
#include <benchmark/benchmark.h>

#include <string>

#include "vm/module/ModuleParser.h"

namespace {

std::string labelHeavyModule(int instructions) {
    std::string s = "#hbc 1\nbody\n";
    for (int i = 0; i < instructions; ++i) {
        const std::string n = std::to_string(i / 2);
        if (i % 2 == 0) s += "  label %else_" + n + "_0\n";
        else if (i % 4 == 1) s += "  if 저장체크(번호=슬롯) == " + n + " else %else_" + n + "_0  #lc:" + n + " | ln:" + n + "\n";
        else s += "  set 꽃_변수 = 꽃_변수 + " + n + "\n";
    }
    return s + "end\n";
}

void BM_ParseLabelHeavy(benchmark::State& state) {
    const int instructions = static_cast<int>(state.range(0));
    const std::string text = labelHeavyModule(instructions);
    for (auto _ : state) {
        auto m = vm::parseModule(text, "labels.hbc");
        if (!std::holds_alternative<vm::Module>(m)) state.SkipWithError("the module does not parse");
        benchmark::DoNotOptimize(m);
    }
    state.SetItemsProcessed(state.iterations() * instructions);
    state.SetLabel("items = instructions");
}
BENCHMARK(BM_ParseLabelHeavy)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
