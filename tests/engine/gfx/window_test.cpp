// The window's choices for the software rasteriser.
#include "GfxFixture.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "engine/scene/ColorLayer.h"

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

// Offscreen nothing shows a frame, and llvmpipe kept the drawing of every frame it was not made to
// finish, about 2 KB a frame in this window, until something read the pixels back.
TEST_F(GfxTest, PresentedFramesDoNotPileUpInTheDriver) {
    auto layer = engine::ColorLayer::create({0, 0, 200}, 255, {gfxtest::kW, gfxtest::kH});
    auto box = engine::ColorLayer::create({200, 0, 0}, 128, {40, 40});
    scene_->addChild(layer);
    scene_->addChild(box);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) {
            box->setPosition(static_cast<float>(i % 100), 20);
            director_->frame();
        }
    };
    frames(20);
    const std::size_t before = mallinfo2().uordblks;
    frames(1000);
    const std::size_t after = mallinfo2().uordblks;
    EXPECT_LT(after, before + 512 * 1024) << "the heap grew by " << (after - before) / 1024 << " KiB";
}

}  // namespace
