// 200 script timers firing in one tick allocate nothing beyond the threads they start: the firing
// itself ("타이머.시간차", the macro name from the user data, the thread started) adds nothing to
// what starting the same thread directly costs.
#include "../CommandFixture.h"
#include "api/Api.h"
#include "engine/media/alloc/AllocationCounter.h"

namespace {

class TimerFiringAllocation : public commandtest::CommandTest {};

TEST_F(TimerFiringAllocation, TwoHundredFiringsCostNoMoreThanTheirThreads) {
    module("m.hbx", "macro 한바퀴씩세는긴이름의매크로\n  set 횟수 = 횟수 + 1\nend\n");
    vm().OpenHBX("m.hbx");  // a name too long to be stored inside a std::string: a copy of it would show
    vm().vars().set("횟수", 0.0);
    vm().vars().set("타이머.시간차", 0.0);
    const std::string macro = "한바퀴씩세는긴이름의매크로";
    for (int i = 0; i < 5; ++i) vm().call(macro);
    std::size_t before = testing_support::allocationCount();
    vm().call(macro);
    const std::size_t perThread = testing_support::allocationCount() - before;
    ASSERT_GT(perThread, 0u) << "a thread is made on the heap";

    std::string body;
    for (int i = 0; i < 200; ++i)
        body += "  call 타이머(아이디=\"timer" + std::to_string(i) + "\", 매크로=\"한바퀴씩세는긴이름의매크로\", 시간=0)\n";
    runBody(body);
    scheduler_.tick(1.0f / 60);
    const double counted = num("횟수");
    before = testing_support::allocationCount();
    for (int i = 0; i < 10; ++i) scheduler_.tick(1.0f / 60);
    const std::size_t spent = testing_support::allocationCount() - before;
    EXPECT_EQ(num("횟수") - counted, 2000);
    EXPECT_LE(spent, 2000 * perThread) << perThread << " allocations a thread";
    EXPECT_EQ(liveThreads(), 0);
    RecordProperty("allocations_per_thread", static_cast<int>(perThread));
    RecordProperty("allocations_per_tick", static_cast<int>(spent / 10));
}

}  // namespace
