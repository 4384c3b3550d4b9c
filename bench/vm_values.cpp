// Variable reads and writes in a store the size of a running game's, and the arithmetic that
// compiled expressions do on mixed values.
#include <benchmark/benchmark.h>

#include <string>

#include "vm/values/Value.h"
#include "vm/values/VariableStore.h"

namespace {

using vm::Value;
using vm::VariableStore;

// About two thousand names: argument variables, their defaults, results and "$" options.
VariableStore gameSizedStore() {
    // Four names for each of 500 numbers and two single ones make 2002 entries.
    VariableStore s;
    for (int i = 0; i < 500; ++i) {
        std::string n = std::to_string(i);
        s.set("이미지" + n + ".효과", "페이드");
        s.set("___이미지" + n + ".효과", "디졸브");
        s.set("토크" + n + ".대사", "그날은 비가 내렸다");
        s.set("변수" + n, i);
    }
    s.set("$bgm", 0.5);
    s.set("___이미지.효과", "페이드");
    return s;
}

void BM_ReadSet(benchmark::State& state) {
    VariableStore s = gameSizedStore();
    for (auto _ : state) benchmark::DoNotOptimize(s.get("$bgm"));
}
BENCHMARK(BM_ReadSet);

void BM_ReadUnsetWithDefault(benchmark::State& state) {
    VariableStore s = gameSizedStore();
    // The store has no 이미지.효과, only ___이미지.효과, so the read misses the plain name while its default
    // is present.
    for (auto _ : state) benchmark::DoNotOptimize(s.get("이미지.효과"));
}
BENCHMARK(BM_ReadUnsetWithDefault);

void BM_ReadUnset(benchmark::State& state) {
    VariableStore s = gameSizedStore();
    // Neither this name nor one with ___ in front is stored, so there is nothing to find under
    // either.
    for (auto _ : state) benchmark::DoNotOptimize(s.get("저장체크.결과"));
}
BENCHMARK(BM_ReadUnset);

void BM_ArguWithDefault(benchmark::State& state) {
    VariableStore s = gameSizedStore();
    // The store's own default ___이미지.효과 is present here, beside the fallback 없음 that the call
    // passes.
    for (auto _ : state) benchmark::DoNotOptimize(s.ARGU("이미지", "효과", "없음"));
}
BENCHMARK(BM_ArguWithDefault);

// state.range(0) triggers are registered on other names.
void BM_WriteNumber(benchmark::State& state) {
    VariableStore s = gameSizedStore();
    for (int i = 0; i < state.range(0); ++i)
        s.registVariableTrigger("t" + std::to_string(i), "변수" + std::to_string(i), vm::TriggerAction{[] {}, {}});
    double n = 0;
    for (auto _ : state) {
        // 변수7 is already in the store, so this overwrites an entry and adds none. The number grows
        // each turn, so the value written always differs from the one held.
        s.set("변수7", n);
        n += 1;
    }
}
BENCHMARK(BM_WriteNumber)->Arg(0)->Arg(50);

void BM_WriteText(benchmark::State& state) {
    VariableStore s = gameSizedStore();
    // Both values are made before the loop, and i++ & 1 alternates between them, so each write
    // replaces the text with a different one. The filled store has only numbered names such as
    // 토크7.대사, so the first write adds 토크.대사 and the later ones replace it.
    const Value lines[] = {Value("우리는 오래된 역 앞에서 또 만났다"), Value("그날은 비가 내렸다")};
    size_t i = 0;
    for (auto _ : state) s.set("토크.대사", lines[i++ & 1]);
}
BENCHMARK(BM_WriteText);

void BM_WriteWatched(benchmark::State& state) {
    VariableStore s = gameSizedStore();
    int runs = 0;
    // The action only counts, which keeps its own cost small beside that of finding and running
    // the trigger. It holds a reference to runs, so runs must stay alive for as long as writes are
    // made.
    s.registVariableTrigger("watch", "변수7", vm::TriggerAction{[&runs] { ++runs; }, {}});
    double n = 0;
    for (auto _ : state) {
        s.set("변수7", n);
        n += 1;
    }
    // Using the count after the loop keeps the compiler from dropping the increments.
    benchmark::DoNotOptimize(runs);
}
BENCHMARK(BM_WriteWatched);

void BM_AddNumbers(benchmark::State& state) {
    Value a(3), b(4.5);
    for (auto _ : state) benchmark::DoNotOptimize(vm::add(a, b));
}
BENCHMARK(BM_AddNumbers);

void BM_AddNumericTextAndNumber(benchmark::State& state) {
    // The text operand reads as a number, unlike the one in BM_JoinTextAndNumber, so the two
    // benchmarks give add different kinds of text.
    Value a("10"), b(4);
    for (auto _ : state) benchmark::DoNotOptimize(vm::add(a, b));
}
BENCHMARK(BM_AddNumericTextAndNumber);

void BM_JoinTextAndNumber(benchmark::State& state) {
    Value a("textbox/textbox"), b(3);
    // Two additions a turn: the result of the inner one is the left operand of the outer one, as
    // when a script builds a picture's path.
    for (auto _ : state) benchmark::DoNotOptimize(vm::add(vm::add(a, b), ".png"));
}
BENCHMARK(BM_JoinTextAndNumber);

void BM_DivideTextByText(benchmark::State& state) {
    // Both operands are text that reads as a number; as numbers they give 2.5, which is not a
    // whole number.
    Value a("10"), b("4");
    for (auto _ : state) benchmark::DoNotOptimize(vm::div(a, b));
}
BENCHMARK(BM_DivideTextByText);

}  // namespace
