// The global timer's tick allocates nothing: every registered timer counted down, some firing, some
// ended by their count during the ticks measured.
#include "api/ApiFixture.h"
#include "engine/media/alloc/AllocationCounter.h"

namespace {

using kova::Timer;

class TimerTickAllocation : public apitest::ApiTest {};

TEST_F(TimerTickAllocation, TwoHundredTimersTickWithoutAllocating) {
    int firings = 0;
    std::vector<std::shared_ptr<Timer>> timers;
    for (int i = 0; i < 200; ++i) {
        const double interval = i % 4 == 0 ? 0.0 : i % 4 == 1 ? 0.05 : i % 4 == 2 ? 0.5 : 10.0;
        std::optional<double> count;
        if (i % 20 == 0) count = 30;
        auto t = Timer::create(api(), "timer" + std::to_string(i), interval,
                               [&firings](Timer&, double) { ++firings; }, {}, count);
        t->run();
        timers.push_back(t);
    }
    scheduler_.tick(1.0f / 60);
    const std::size_t before = testing_support::allocationCount();
    for (int i = 0; i < 100; ++i) scheduler_.tick(1.0f / 60);
    EXPECT_EQ(testing_support::allocationCount(), before);
    EXPECT_GT(firings, 5000);
    EXPECT_EQ(api()._regist_.Timers.size(), 190u) << "the timers with a count ended during the ticks";
}

}  // namespace
