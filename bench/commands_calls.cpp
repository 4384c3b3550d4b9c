// One command call through its libdef macro: the argument variables set, the macro entered, the
// handler reading them through Args (ARGU), the result handed back, the macro left. "변수" with a
// stand-in for its handler while the value family is not there. Target: under 2 µs a call.
#include <benchmark/benchmark.h>

#include "commands/Args.h"
#include "commands_bench.h"

namespace {

constexpr int kCalls = 1000;

void standInVariableCommand(vm::HandlerRegistry& handlers) {
    if (handlers.find("HBX_GETSET_VARIABLE")) return;
    handlers.set("HBX_GETSET_VARIABLE", [](vm::Machine& m) {
        commands::Args a(m, "변수");
        const std::string id = a.text("아이디");
        vm::Value value = a.raw("값");
        if (!value.isNil()) m.assign(id, std::move(value));
        vm::Value now = m.vars().get(id);
        m.returnValue(now.isNil() ? vm::Value(0.0) : now);
    });
}

void BM_VariableCommandThroughLibdef(benchmark::State& state) {
    commandbench::CommandBench b;
    standInVariableCommand(b.vm.handlers);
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
