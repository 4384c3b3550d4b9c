// One command call through its libdef macro: the argument variables set, the macro entered, the
// handler reading them through Args (ARGU), the result handed back, the macro left, for the value
// command "변수". Target: under 2 µs a call.
#include <benchmark/benchmark.h>

#include "commands_bench.h"

namespace {

constexpr int kCalls = 1000;

void BM_VariableCommandThroughLibdef(benchmark::State& state) {
    commandbench::CommandBench b;
    std::string body = "macro 천번\n";
    for (int i = 0; i < kCalls; ++i) body += "  set 결과 = 변수(아이디=\"점수\", 값=결과 + 1)\n";
    b.module("calls.hbx", body + "end\n");
    const std::string macro = "천번";
    for (auto _ : state) b.vm.call(macro);
    benchmark::DoNotOptimize(b.vm.vars().get("결과"));
    state.counters["per_call"] = benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_VariableCommandThroughLibdef)->Unit(benchmark::kMicrosecond);

// The same lines with the plain assignment, to show what the command adds.
void BM_PlainAssignmentBaseline(benchmark::State& state) {
    commandbench::CommandBench b;
    std::string body = "macro 천번\n";
    for (int i = 0; i < kCalls; ++i) body += "  set 결과 = 결과 + 1\n";
    b.module("plain.hbx", body + "end\n");
    const std::string macro = "천번";
    for (auto _ : state) b.vm.call(macro);
    state.counters["per_line"] = benchmark::Counter(kCalls, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainAssignmentBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
