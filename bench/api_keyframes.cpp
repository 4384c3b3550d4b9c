// One frame of 50 keyframe animations, all on the global timer's tick as the player runs them:
// 40 opacity fades (0.017 s and 0.1 s a frame) and 10 image sequences on sprite nodes (0.05 s a frame),
// all without a pass limit. "allocs_per_frame" counts global operator new calls during the timed
// frames (this program replaces operator new); stepping must allocate nothing.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/animation/AnimMgr.h"
#include "api/nodes/Node.h"
#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/media/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "vm/Machine.h"

// Global operator new calls so far (api_keyframes_allocations.cpp).
std::size_t allocationCount();

namespace {

using nlohmann::json;

// "o" follows the value's type: 2 for a string, 1 for a number. stmt(8, 255.0) gives
// {"s":0,"t":8,"o":1,"v":255.0}, while an image path gives "o":2.
json stmt(int channel, json value) { return {{"s", 0}, {"t", channel}, {"o", value.is_string() ? 2 : 1}, {"v", value}}; }

std::string description(const std::string& name, json frames) {
    return json{{"name", name}, {"ln", 1}, {"nodes", {{{"idx", 1.0}, {"ln", 2}, {"frames", frames}}}}}.dump();
}
// Two keys only, at 0 and at last, so the values between them are left for the player to work out.
std::string fade(const std::string& name, int last, double from, double to) {
    return description(name, {{{"frame", 0.0}, {"ln", 3}, {"stmts", {stmt(8, from)}}},
                              {{"frame", double(last)}, {"ln", 4}, {"stmts", {stmt(8, to)}}}});
}
// The last key repeats the picture before it: a count of 21 gives keys 0 to 20 with frame0.png to
// frame19.png, and key 20 names frame19.png again. The count must be at least 2, since a single
// key would name frame-1.png.
std::string sequence(const std::string& name, int count) {
    json frames = json::array();
    for (int i = 0; i < count; ++i)
        frames.push_back({{"frame", double(i)},
                          {"ln", 3 + i},
                          {"stmts", {stmt(11, "image/sequence/frame" + std::to_string(i < count - 1 ? i : i - 1) + ".png")}}});
    return description(name, frames);
}

// Members are destroyed in reverse order, so anims goes before api, and api before the files,
// scheduler and director it was built on. Keep this order when adding fields.
struct Stage {
    std::filesystem::path folder = std::filesystem::temp_directory_path() / "kova_bench_keyframes";
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Director> director;
    engine::Scheduler scheduler;
    std::unique_ptr<engine::FileUtils> files;
    std::unique_ptr<kova::Api> api;
    std::unique_ptr<kova::AnimMgr> anims;
    std::size_t imageChanges = 0;

    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        window = engine::Window::open({"keyframes bench", 320, 180, false, {1280, 720}});
        // api stays null on this path, which is what the benchmark tests before it skips.
        if (!window) return;
        director = std::make_unique<engine::Director>(*window);
        director->setFixedStep(true);
        std::filesystem::create_directories(folder);
        files = std::make_unique<engine::FileUtils>(folder.string(), folder.string());
        api = std::make_unique<kova::Api>(kova::Platform{*director, scheduler, *files, [] { return 1.7e9; }});
        kova::Scene::create(*api);
        anims = std::make_unique<kova::AnimMgr>(*api);
        // Counts non-empty paths in place of loading pictures, so the PNG names need no files
        // behind them and the handler itself allocates nothing. It captures this, so the Stage
        // must stay where it was built.
        anims->setImage = [this](kova::Node&, const std::string& path) { imageChanges += path.size() > 0; };
        for (const auto& d : {fade("정비례페이드인", 30, 0, 255), fade("정비례페이드아웃2", 15, 255, 0),
                              sequence("img1ani", 21)})
            anims->registAnimation(vm::AnimationRecord{d, 1, 10});
        for (int i = 0; i < 50; ++i) {
            // The id runs past 30 bytes in UTF-8, too long for the inline buffer of common
            // std::string implementations, so copying it during a step would show up as an
            // allocation.
            auto n = kova::Node::create(*api, "노드_" + std::to_string(i) + "_이름이조금긴노드");
            // Multiples of 5 give the 10 image nodes. The other 40 split evenly by parity into
            // fades in and out; 13 of them, the multiples of 3, run at 0.1 and 27 at 0.017.
            const bool image = i % 5 == 0;
            if (image) n->type = "Sprite";
            api->AttachDisplay(n);
            const char* name = image ? "img1ani" : i % 2 ? "정비례페이드인" : "정비례페이드아웃2";
            anims->run(name, 0, i % 7, std::nullopt, image ? 0.05 : i % 3 ? 0.017 : 0.1, std::nullopt, n);
        }
        // Past the first pass of every animation, so the wrap is in the measured frames.
        for (int i = 0; i < 120; ++i) scheduler.tick(1.0f / 60.0f);
    }
};

void BM_Step50KeyframeAnimations(benchmark::State& state) {
    Stage s;
    if (!s.api) return state.SkipWithError("no GL context");
    // Building the Stage has already allocated, so a zero here means the replaced operator new is
    // not counting, and the check at the end would pass without proof.
    if (allocationCount() == 0) return state.SkipWithError("the allocation counter is not in use");
    const std::size_t before = allocationCount();
    const std::size_t imagesBefore = s.imageChanges;
    // Ticks the scheduler directly without a director frame, so drawing enters neither the time
    // nor the count.
    for (auto _ : state) s.scheduler.tick(1.0f / 60.0f);
    const double frames = static_cast<double>(state.iterations());
    // Read before the counters are filled, because inserting into that map allocates too.
    const double allocs = static_cast<double>(allocationCount() - before);
    state.counters["allocs_per_frame"] = allocs / frames;
    state.counters["images_per_frame"] = static_cast<double>(s.imageChanges - imagesBefore) / frames;
    state.counters["timers"] = static_cast<double>(s.api->_regist_.Timers.size());
    // Tests the total rather than the average, so one allocation in the whole run is enough to
    // fail.
    if (allocs > 0) state.SkipWithError("stepping allocated");
}
BENCHMARK(BM_Step50KeyframeAnimations)->Unit(benchmark::kMicrosecond);

}  // namespace
