// The decode pool: jobs run side by side on its threads, a job still queued is run by the thread that
// waits for it, and every outcome goes to the job that asked for it.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/gfx/GfxFixture.h"
#include "engine/image/DecodePool.h"

using namespace engine;

namespace {

DecodedImage picture(int width) { return {gfxtest::solid(width, 1, {1, 2, 3, 255}), ""}; }

}  // namespace

TEST(DecodePool, ThreeJobsRunAtTheSameTimeOnThreeThreads) {
    DecodePool pool(3);
    std::mutex m;
    std::condition_variable cv;
    int running = 0;
    // Each job gives a picture only if all three were running at once.
    auto meet = [&] {
        std::unique_lock lock(m);
        ++running;
        cv.notify_all();
        const bool met = cv.wait_for(lock, std::chrono::seconds(10), [&] { return running == 3; });
        return met ? picture(1) : DecodedImage{std::nullopt, "ran alone"};
    };
    std::vector<std::shared_ptr<DecodePool::Job>> jobs;
    for (int i = 0; i < 3; ++i) jobs.push_back(pool.submit(meet));
    for (auto& job : jobs) EXPECT_TRUE(pool.take(*job).image);
}

TEST(DecodePool, AJobStillQueuedRunsOnTheWaitingThreadInsteadOfBehindABusyOne) {
    DecodePool pool(1);
    std::promise<void> started, release;
    std::shared_future<void> released = release.get_future().share();
    std::thread::id ranA, ranB;
    auto a = pool.submit([&] {
        ranA = std::this_thread::get_id();
        started.set_value();
        released.wait();
        return picture(2);
    });
    auto b = pool.submit([&] {
        ranB = std::this_thread::get_id();
        return DecodedImage{std::nullopt, "b is no picture"};
    });
    started.get_future().wait();  // the one thread is held by a
    DecodedImage gotB = pool.take(*b);
    EXPECT_EQ(ranB, std::this_thread::get_id());
    EXPECT_FALSE(gotB.image);
    EXPECT_EQ(gotB.error, "b is no picture");
    EXPECT_FALSE(pool.done(*a));
    release.set_value();
    DecodedImage gotA = pool.take(*a);
    ASSERT_TRUE(gotA.image);
    EXPECT_EQ(gotA.image->width, 2);
    EXPECT_NE(ranA, std::this_thread::get_id());
    EXPECT_TRUE(pool.done(*a));
}

TEST(DecodePool, EachJobGetsItsOwnOutcomeWhateverTheOrderTakenAndUntakenOnesGoWithThePool) {
    DecodePool pool(3);
    std::vector<std::shared_ptr<DecodePool::Job>> jobs;
    for (int w = 1; w <= 12; ++w) jobs.push_back(pool.submit([w] { return picture(w); }));
    for (int w = 12; w > 4; --w) {
        DecodedImage d = pool.take(*jobs[static_cast<size_t>(w - 1)]);
        ASSERT_TRUE(d.image) << w;
        EXPECT_EQ(d.image->width, w);
    }
}
