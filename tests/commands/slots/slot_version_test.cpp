// The slots' content version is computed at its first use, once for every copy of it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "commands/slots/SlotVersion.h"

namespace {

using commands::SlotVersion;

// The copy is taken before the first get(), so the result has to live in state both objects share;
// a value held in each object would be computed twice. The counter is part of the text, so a
// second run would also show up as "digest-2".
TEST(SlotVersion, ComputedAtTheFirstUseOnlyAndSharedByCopies) {
    int computed = 0;
    SlotVersion version([&computed] {
        ++computed;
        return std::string("digest-") + std::to_string(computed);
    });
    SlotVersion copy = version;
    EXPECT_EQ(computed, 0) << "nothing is read before a slot needs it";
    EXPECT_EQ(copy.get(), "digest-1");
    EXPECT_EQ(version.get(), "digest-1");
    EXPECT_EQ(copy.get(), "digest-1");
    EXPECT_EQ(computed, 1);
}

TEST(SlotVersion, GivenOrEmpty) {
    SlotVersion given = "build-1";
    EXPECT_EQ(given.get(), "build-1");
    EXPECT_EQ(SlotVersion().get(), "");
    // Calling an empty std::function throws, so get() has to check for one before running it.
    EXPECT_EQ(SlotVersion(std::function<std::string()>{}).get(), "") << "no computation: no version, as before";
}

TEST(SlotVersion, ThreadsAskingAtOnceGetOneComputation) {
    std::atomic<int> computed = 0;
    SlotVersion version([&computed] {
        ++computed;
        // Keeps the first computation running while the other threads reach get(), so that a
        // second one starting in the meantime would raise the count to 2 or more.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return std::string("digest");
    });
    std::vector<std::thread> threads;
    // Sized before the threads start: each writes only its own element, and nothing reallocates
    // under them.
    std::vector<std::string> seen(4);
    for (int i = 0; i < 4; ++i) threads.emplace_back([&, i] { seen[i] = SlotVersion(version).get(); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(computed.load(), 1);
    for (const auto& s : seen) EXPECT_EQ(s, "digest");
}

}  // namespace
