// Capture and restore of a machine with 20 threads, 2000 variables and 200 macros.
#include <benchmark/benchmark.h>

#include <string>

#include "vm/Machine.h"
#include "vm/VmState.h"

namespace {

// Each of the 200 macros calls 멈춤 before its set. That handler stops the thread, so a thread
// entering m1 from the body is left waiting inside a macro, with a call stack worth saving.
std::string module() {
    std::string s = "#hbc 1\nmacro 멈춤\n  handler STOP\nend\n";
    for (int i = 0; i < 200; ++i)
        s += "macro m" + std::to_string(i) + "\n  label m" + std::to_string(i) + "\n  call 멈춤\n  set x = x + 1\nend\n";
    s += "body\n  call m1(a=1, b=\"x\")\nend\n";
    return s;
}

// The hook refers to the caller's text and does not copy it, so the string must outlive the
// machine. Both benchmarks declare text before m for this reason.
void setUp(vm::Machine& m, const std::string& text) {
    m.hooks.print = [](const std::string&) {};
    m.hooks.readModule = [&text](const std::string&) { return std::optional<std::string>(text); };
    m.handlers.set("STOP", [](vm::Machine& vm) { vm.stop(); });
    m.init();
    m.OpenHBX("scene");
    // Odd numbers store a number and even ones a text, so the state holds 1000 of each.
    for (int i = 0; i < 2000; ++i) m.vars().set("var" + std::to_string(i), i % 2 ? vm::Value(i) : vm::Value("text"));
    for (int i = 0; i < 20; ++i) m.call("scene");
}

void BM_Capture(benchmark::State& state) {
    std::string text = module();
    vm::Machine m;
    setUp(m, text);
    for (auto _ : state) {
        auto j = vm::stateToJson(vm::getState(m).first);
        benchmark::DoNotOptimize(j);
    }
    state.SetLabel("to JSON; target < 10 ms");
}
BENCHMARK(BM_Capture)->Unit(benchmark::kMillisecond);

void BM_Restore(benchmark::State& state) {
    std::string text = module();
    vm::Machine m;
    setUp(m, text);
    nlohmann::json j = vm::stateToJson(vm::getState(m).first);
    for (auto _ : state) {
        auto parsed = vm::stateFromJson(j);
        // The machine is reset before each restore, so that no turn builds on the threads of the
        // one before. The reset is inside the timing.
        m.init();
        auto r = vm::setState(m, std::get<vm::VmState>(parsed));
        if (!r.ok()) state.SkipWithError(r.error.c_str());
    }
    state.SetLabel("from JSON; target < 10 ms");
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond);

}  // namespace
