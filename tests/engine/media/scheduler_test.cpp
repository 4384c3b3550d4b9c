/*
 * Drives the scheduler by hand with chosen tick lengths, so nothing depends on real time.
 * Callbacks append a letter or raise a counter, and the record is compared after the ticks. The
 * tests cover calling order, interval arithmetic, pausing, and callbacks that add or remove
 * entries while a tick is running.
 */
#include "engine/media/Scheduler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::ScheduleId;
using engine::Scheduler;

TEST(Scheduler, CallsByPriorityThenSchedulingOrder) {
    Scheduler scheduler;
    std::string calls;
    scheduler.schedule([&](float) { calls += 'a'; }, 0);
    scheduler.schedule([&](float) { calls += 'b'; }, -1);
    scheduler.schedule([&](float) { calls += 'c'; }, 0);
    scheduler.schedule([&](float) { calls += 'd'; }, 5);
    scheduler.schedule([&](float) { calls += 'e'; }, -1);
    scheduler.tick(0.016f);
    scheduler.tick(0.016f);
    // Lower priorities run first and equal ones keep the order they were scheduled in: b and e at
    // -1, a and c at 0, d at 5. The two literals are one tick each.
    EXPECT_EQ(calls, "beacd" "beacd");
}

TEST(Scheduler, PassesTheTicksDt) {
    Scheduler scheduler;
    std::vector<float> seen;
    scheduler.schedule([&](float dt) { seen.push_back(dt); });
    scheduler.tick(0.5f);
    scheduler.tick(0.25f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 0.25f}));
}

TEST(Scheduler, IntervalEntriesFireOncePerElapsedInterval) {
    // The expected firings are running totals, not the count for each tick.
    struct Case {
        float interval;
        std::vector<float> ticks;
        std::vector<int> firingsAfterEachTick;
    };
    // With interval 0.1, a tick of 0.25 fires twice and leaves 0.05, so the next 0.05 brings the
    // third. With interval 1.0, the ticks reach 0.999 and then 1.001, so only the last one fires.
    const Case cases[] = {
        {0.1f, {0.05f, 0.05f, 0.05f, 0.05f}, {0, 1, 1, 2}},
        {0.1f, {0.25f, 0.05f}, {2, 3}},          // a long tick catches up, the rest carries over
        {0.1f, {0.0f, 0.0f}, {0, 0}},
        {0.0f, {0.01f, 0.02f, 0.0f}, {1, 2, 3}},  // interval 0: every tick
        {1.0f, {0.5f, 0.499f, 0.002f}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        Scheduler scheduler;
        int firings = 0;
        scheduler.scheduleInterval([&](float) { ++firings; }, c.interval);
        std::vector<int> seen;
        for (float dt : c.ticks) {
            scheduler.tick(dt);
            seen.push_back(firings);
        }
        EXPECT_EQ(seen, c.firingsAfterEachTick) << "interval " << c.interval;
    }
}

TEST(Scheduler, RemovalDuringTickTakesEffectAtOnce) {
    Scheduler scheduler;
    std::string calls;
    // Declared ahead of the callbacks, which capture them by reference and so see the final ids
    // when the tick runs.
    ScheduleId b = 0, c = 0;
    ScheduleId a = scheduler.schedule([&](float) {
        calls += 'a';
        scheduler.unschedule(c);  // later in this tick: must not run
    });
    b = scheduler.schedule([&](float) {
        calls += 'b';
        scheduler.unschedule(b);  // itself
    });
    c = scheduler.schedule([&](float) { calls += 'c'; });
    scheduler.schedule([&](float) {
        calls += 'd';
        scheduler.unschedule(a);  // earlier in this tick: runs no more from the next tick
    });
    scheduler.tick(0.1f);
    scheduler.tick(0.1f);
    // In the first tick a removes c before its turn, b removes itself after running and d removes
    // a. Only d is left for the second.
    EXPECT_EQ(calls, "abd" "d");
    EXPECT_EQ(scheduler.size(), 1u);
    EXPECT_FALSE(scheduler.isScheduled(a));
    EXPECT_FALSE(scheduler.isScheduled(b));
}

TEST(Scheduler, IntervalEntryRemovingItselfStopsCatchingUp) {
    Scheduler scheduler;
    int firings = 0;
    ScheduleId id = 0;
    id = scheduler.scheduleInterval([&](float) {
        ++firings;
        scheduler.unschedule(id);
    }, 0.1f);
    // One second owes about ten firings of 0.1, but the first removes the entry and the rest must
    // be dropped.
    scheduler.tick(1.0f);
    EXPECT_EQ(firings, 1);
}

TEST(Scheduler, EntryAddedDuringTickStartsNextTickInOrder) {
    Scheduler scheduler;
    std::string calls;
    bool added = false;
    scheduler.schedule([&](float) {
        calls += 'a';
        if (!added) {
            added = true;
            // Priority -1 would put n before a, but that place in the running tick has passed. It
            // first runs in the second tick, ahead of a. The flag keeps a from adding another.
            scheduler.schedule([&](float) { calls += 'n'; }, -1);
        }
    });
    scheduler.tick(0.1f);
    scheduler.tick(0.1f);
    EXPECT_EQ(calls, "a" "na");
}

TEST(Scheduler, PausedEntriesNeitherRunNorAccumulate) {
    Scheduler scheduler;
    int firings = 0;
    ScheduleId id = scheduler.scheduleInterval([&](float) { ++firings; }, 0.1f);
    scheduler.tick(0.05f);
    scheduler.pause(id);
    scheduler.tick(1.0f);
    EXPECT_EQ(firings, 0);
    scheduler.resume(id);
    // The 0.05 gathered before the pause is kept and the 1.0 during it is ignored, so this 0.05
    // completes one interval.
    scheduler.tick(0.05f);
    EXPECT_EQ(firings, 1);
}
