// Parsing, instruction throughput, jumps across macros and thread start/end of the script machine.
#include <benchmark/benchmark.h>

#include <string>

#include "vm/Machine.h"
#include "vm/module/ModuleParser.h"

namespace {

// Instructions come in groups of four: a set, a call, an if and the label that if jumps to. The
// label takes its number from i - 1, so the if written at i = 2 and the label at i = 3 both say
// %else_2_0. Keep the count a multiple of four: 3 instructions would end on an if whose label is
// never written.
std::string bigModule(int instructions) {
    std::string s = "#hbc 1\nmacro 이미지\n  handler HBX_IMAGE\nend\nbody\n";
    for (int i = 0; i < instructions; ++i) {
        switch (i % 4) {
        case 0: s += "  set 꽃_변수 = 꽃_변수 + 1  #lc:" + std::to_string(i + 1) + " | ln:" + std::to_string(i + 3) + "\n"; break;
        case 1: s += "  call 이미지(아이디=\"꽃\" + 꽃_변수, 파일명=\"bg/effect/snow\" + 랜덤(시작=1, 끝=2) + \".png\", y=-28)\n"; break;
        case 2: s += "  if 저장체크(번호=슬롯) == 1 else %else_" + std::to_string(i) + "_0\n"; break;
        case 3: s += "  label %else_" + std::to_string(i - 1) + "_0\n"; break;
        }
    }
    return s + "end\n";
}

void BM_Parse2000Instructions(benchmark::State& state) {
    std::string text = bigModule(2000);
    // The text is built before the loop, so a turn costs one parse and the freeing of its result,
    // which goes out of scope inside the loop.
    for (auto _ : state) {
        auto m = vm::parseModule(text, "big.hbc");
        benchmark::DoNotOptimize(m);
    }
    state.SetLabel("target < 5 ms");
}
BENCHMARK(BM_Parse2000Instructions)->Unit(benchmark::kMillisecond);

// The hook holds its own copy of the text, so a caller may pass a temporary string. It answers
// every module name with that same text, which is why the benchmarks can call the module whatever
// they like.
vm::Machine& quietMachine(vm::Machine& m, const std::string& text) {
    m.hooks.print = [](const std::string&) {};
    m.hooks.readModule = [text](const std::string&) { return std::optional<std::string>(text); };
    m.init();
    return m;
}

// A loop of 4 instructions a turn: 250 000 turns run 1 000 000 instructions.
void BM_RunMillionInstructions(benchmark::State& state) {
    const std::string text =
        "#hbc 1\nbody\n  label 돌기\n  set i = i + 1\n  if i < 250000 else 끝\n  goto 돌기\n  label 끝\nend\n";
    vm::Machine m;
    quietMachine(m, text);
    for (auto _ : state) {
        // Without this reset only the first turn would do the work: i would still be 250000, the
        // next set would make it 250001, and the test would leave the loop at once.
        m.vars().set("i", 0.0);
        m.call("loop");
    }
    state.SetItemsProcessed(state.iterations() * 1000000);
    state.SetLabel("items = instructions; target > 5M/s");
}
BENCHMARK(BM_RunMillionInstructions)->Unit(benchmark::kMillisecond);

// Each turn jumps to a label of the last of 2000 macros, which runs as a subroutine and ends.
void BM_JumpToALabelInTheLastOf2000Macros(benchmark::State& state) {
    std::string text = "#hbc 1\n";
    // Every label name is unique, l0 to l1999, so goto l1999 can only mean the last macro.
    for (int i = 0; i < 2000; ++i) text += "macro m" + std::to_string(i) + "\n  label l" + std::to_string(i) + "\nend\n";
    text += "body\n  label 돌기\n  set i = i + 1\n  goto l1999\n  if i < 10000 else 끝\n  goto 돌기\n  label 끝\nend\n";
    vm::Machine m;
    quietMachine(m, text);
    // Opened ahead of the loop, so that the cost of opening 2000 macros stays out of the timing.
    m.OpenHBX("jumps");
    for (auto _ : state) {
        m.vars().set("i", 0.0);
        m.call("jumps");
    }
    // The body counts i up to 10000 and passes goto l1999 once for each value, which makes 10000
    // jumps a turn.
    state.SetItemsProcessed(state.iterations() * 10000);
    state.SetLabel("items = jumps to another macro's label");
}
BENCHMARK(BM_JumpToALabelInTheLastOf2000Macros)->Unit(benchmark::kMillisecond);

void BM_StartAndEnd10000Threads(benchmark::State& state) {
    vm::Machine m;
    quietMachine(m, "#hbc 1\nbody\n  set x = 1\nend\n");
    // One call ahead of the loop keeps whatever the first use of the module costs out of the
    // timing.
    m.call("t");
    for (auto _ : state)
        for (int i = 0; i < 10000; ++i) m.call("t");
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_StartAndEnd10000Threads)->Unit(benchmark::kMillisecond);

void BM_CallWithArguments(benchmark::State& state) {
    vm::Machine m;
    quietMachine(m, "#hbc 1\nmacro 값\n  handler H\nend\nbody\n  label 돌기\n  set i = i + 1\n"
                    "  call 값(값=i, 이름=\"x\" + i)\n  if i < 100000 else 끝\n  goto 돌기\n  label 끝\nend\n");
    // The handler gives back the argument 값, so the call made at i = 7 returns 7; 0.0 is only the
    // fallback. It ignores 이름, but joining "x" with i and passing the result is still part of each
    // measured call.
    m.handlers.set("H", [](vm::Machine& vm) { vm.returnValue(vm.ARGU("값", "값", 0.0)); });
    for (auto _ : state) {
        m.vars().set("i", 0.0);
        m.call("c");
    }
    state.SetItemsProcessed(state.iterations() * 100000);
    state.SetLabel("items = command calls");
}
BENCHMARK(BM_CallWithArguments)->Unit(benchmark::kMillisecond);

}  // namespace
