/*
 * Checks that ticking a hundred plain and interval entries makes no heap allocation, by comparing
 * the program's count of operator new calls before and after a hundred ticks.
 */
#include "engine/media/Scheduler.h"

#include <gtest/gtest.h>

#include "AllocationCounter.h"

using engine::Scheduler;

TEST(Scheduler, TickDoesNotAllocate) {
    Scheduler scheduler(128);
    int calls = 0;
    for (int i = 0; i < 100; ++i) {
        if (i % 2)
            scheduler.schedule([&calls](float) { ++calls; }, i % 3);
        else
            scheduler.scheduleInterval([&calls](float) { ++calls; }, 0.05f, i % 5);
    }
    // This tick is outside the measurement, so one-time set-up may still allocate.
    scheduler.tick(0.016f);
    std::size_t before = testing_support::allocationCount();
    for (int i = 0; i < 100; ++i)
        scheduler.tick(0.016f);
    EXPECT_EQ(testing_support::allocationCount(), before);
    // The 50 plain entries alone give 50 * 101 = 5050 calls, so entries that silently stopped
    // running would fail here.
    EXPECT_GT(calls, 5000);
}
