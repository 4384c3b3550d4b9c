// The writer thread: writes and tidying run in the order handed over, away from the caller's
// thread; outcomes come back only at poll(), wait() or drain(), on the caller's thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "base/BackgroundWriter.h"

namespace {

using base::BackgroundWriter;
using Outcome = std::optional<std::string>;

TEST(BackgroundWriter, WritesRunInOrderOffTheCallerAndReportBackOnlyWhenAsked) {
    BackgroundWriter writer;
    const auto caller = std::this_thread::get_id();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::vector<int> ran;  // written by the worker only, read after wait()
    std::vector<std::string> reported;
    std::atomic<bool> onCaller{false};
    // The first write is held until the caller has seen that nothing came back yet.
    writer.submit("first", [&, released]() -> Outcome {
        onCaller = std::this_thread::get_id() == caller;
        released.wait();
        ran.push_back(1);
        return std::nullopt;
    }, [&](const Outcome& e) { reported.push_back(e ? "1: " + *e : "1 ok"); });
    writer.submit("second", [&]() -> Outcome {
        ran.push_back(2);
        return "disk full";
    }, [&](const Outcome& e) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        reported.push_back(e ? "2: " + *e : "2 ok");
    });
    writer.submit("third", [&]() -> Outcome { throw std::runtime_error("bad"); }, [&](const Outcome& e) {
        reported.push_back(e ? "3: " + *e : "3 ok");
    });
    EXPECT_TRUE(writer.busy());
    EXPECT_EQ(writer.poll(), 0);
    EXPECT_TRUE(reported.empty());
    release.set_value();
    writer.wait();
    EXPECT_FALSE(onCaller);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(reported, (std::vector<std::string>{"1 ok", "2: disk full", "3: the write failed: bad"}));
    EXPECT_FALSE(writer.busy());
    writer.wait();  // nothing on its way: returns at once
    EXPECT_EQ(reported.size(), 3u);
}

TEST(BackgroundWriter, TidyingRunsInOrderButOnlyDrainWaitsForItAndItsFailureIsLogged) {
    BackgroundWriter writer;
    testing_support::LogCapture log;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> wrote{false}, tidied{false};
    writer.submit("write", [&]() -> Outcome {
        wrote = true;
        return std::nullopt;
    }, nullptr);
    writer.tidy("tidy", [&, released]() -> Outcome {
        EXPECT_TRUE(wrote);
        released.wait();
        tidied = true;
        return "cannot remove";
    });
    writer.wait();  // returns although the tidying is held
    EXPECT_TRUE(wrote);
    EXPECT_FALSE(tidied);
    EXPECT_TRUE(writer.busy());
    release.set_value();
    writer.drain();
    EXPECT_TRUE(tidied);
    EXPECT_FALSE(writer.busy());
    EXPECT_TRUE(log.contains("tidy: cannot remove"));
}

TEST(BackgroundWriter, TheEndFinishesEveryWriteHandedOverAndLogsFailuresNotReported) {
    std::atomic<int> done{0};
    testing_support::LogCapture log;
    {
        BackgroundWriter writer;
        for (int i = 0; i < 5; ++i)
            writer.submit("write " + std::to_string(i), [&done, i]() -> Outcome {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                ++done;
                return i == 3 ? Outcome("cannot flush") : std::nullopt;
            }, [](const Outcome&) { ADD_FAILURE() << "no outcome is handed over after the end"; });
    }
    EXPECT_EQ(done, 5);
    EXPECT_TRUE(log.contains("write 3: cannot flush"));
    EXPECT_FALSE(log.contains("write 2"));
}

}  // namespace
