// The window's choices for the software rasteriser.
#include "GfxFixture.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

using gfxtest::GfxTest;

namespace {

// Read before any window is opened, which may set it.
const bool kThreadsGivenOutside = std::getenv("LP_NUM_THREADS") != nullptr;

unsigned threadsNamed(const std::string& prefix) {
    unsigned n = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::string name;
        std::getline(std::ifstream(task.path() / "comm"), name);
        if (name.rfind(prefix, 0) == 0) ++n;
    }
    return n;
}

TEST_F(GfxTest, TheSoftwareRasteriserRunsOnAtMostFourThreads) {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer || !std::strstr(renderer, "llvmpipe")) GTEST_SKIP() << "the renderer is not llvmpipe";
    if (kThreadsGivenOutside) GTEST_SKIP() << "LP_NUM_THREADS was given";
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    EXPECT_EQ(threadsNamed("llvmpipe-"), std::min(cores, 4u));
}

}  // namespace
