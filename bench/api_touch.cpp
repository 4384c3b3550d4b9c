// The touch manager and the scene's mouse listener over many registered nodes, through the real
// input dispatcher. Targets: a touch event over 500 registered nodes under 50 µs; 500 registrations
// under 5 ms; a mouse move that costs in proportion to the sprites with hover images, not to the
// registered nodes.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "api/Scene.h"
#include "api/input/TouchManager.h"
#include "api/nodes/Node.h"
#include "api/nodes/Sprite.h"
#include "api_bench.h"
#include "engine/image/Image.h"
#include "engine/platform/InputDispatcher.h"

namespace {

struct TouchBench : apibench::ApiBench {
    std::shared_ptr<kova::Scene> scene = kova::Scene::create(api);
    std::vector<std::shared_ptr<kova::Node>> nodes;

    // n plain 20 x 20 nodes on a grid clear of (1250, 700), attached and registered with mixed
    // priorities; the oldest one covers (1250, 700) and is therefore asked last.
    void registerNodes(int n) {
        for (int i = 0; i < n; ++i) {
            auto node = kova::Node::create(api, "n" + std::to_string(i));
            node->setContentSize(20.0, 20.0);
            node->node->setAnchorPoint({0, 0});
            if (i == 0) node->node->setPosition(1240, 690);
            else node->node->setPosition(float((i % 40) * 30), float((i / 40) * 30 % 600));
            node->touchPriority = i == 0 ? -1 : (i % 4 == 3 ? 50000 : 0);
            api.AttachDisplay(node);
            api.touchManager().registNode(node);
            nodes.push_back(node);
        }
    }
    void touch(engine::TouchPhase phase, float x, float y) { api.input().dispatchTouches(phase, {{0, x, y}}); }
};

// A press and a release on the node asked last: the hit test goes over every node.
void BM_TouchTapOnTheLastNode(benchmark::State& state) {
    TouchBench b;
    b.registerNodes(int(state.range(0)));
    kova::Node& last = *b.nodes.front();
    for (auto _ : state) {
        b.touch(engine::TouchPhase::Began, 1250, 700);
        b.touch(engine::TouchPhase::Ended, 1250, 700);
        last.node->stopAllActions();  // the press feedback, which frames would play out
    }
    if (b.api.touchManager().touchNode) state.SkipWithError("the tap did not end the press");
    state.SetItemsProcessed(2 * state.iterations());  // touch events
}
BENCHMARK(BM_TouchTapOnTheLastNode)->Arg(500)->Unit(benchmark::kMicrosecond);

// A press and release where no node is: the hit test goes over every node and finds none.
void BM_TouchTapOnNothing(benchmark::State& state) {
    TouchBench b;
    b.registerNodes(int(state.range(0)));
    for (auto _ : state) {
        b.touch(engine::TouchPhase::Began, 1275, 5);
        b.touch(engine::TouchPhase::Ended, 1275, 5);
    }
    state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_TouchTapOnNothing)->Arg(500)->Unit(benchmark::kMicrosecond);

// n registrations into an empty touch list, placed in order as they come.
void BM_RegistNodes(benchmark::State& state) {
    TouchBench b;
    const int n = int(state.range(0));
    for (int i = 0; i < n; ++i) {
        auto node = kova::Node::create(b.api, "r" + std::to_string(i));
        node->touchPriority = i % 4 == 3 ? 50000 : (i % 4 == 2 ? 60000 : 0);
        if (i % 100 == 50) node->perfectPriority = true;
        b.nodes.push_back(node);
    }
    for (auto _ : state) {
        for (const auto& node : b.nodes) b.api.touchManager().registNode(node);
        state.PauseTiming();
        if (b.api.touchManager().nodes.size() != std::size_t(n)) state.SkipWithError("not all registered");
        b.api.touchManager().clearNode();
        for (const auto& node : b.nodes) node->exitEvent.clear();
        state.ResumeTiming();
    }
    state.SetComplexityN(n);
}
BENCHMARK(BM_RegistNodes)->Arg(500)->Arg(5000)->Unit(benchmark::kMicrosecond)->Complexity();

// A mouse move over n registered nodes of which h are sprites with a hover image.
void BM_MouseMove(benchmark::State& state) {
    TouchBench b;
    b.registerNodes(int(state.range(0)));
    const auto png = engine::encodePng(engine::Image{8, 8, std::vector<uint8_t>(8 * 8 * 4, 200)});
    for (const char* name : {"/off.png", "/on.png"}) {
        std::ofstream(b.folder + name, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), png.size());
    }
    const int h = int(state.range(1));
    for (int i = 0; i < h; ++i) {
        auto s = kova::Sprite::create(b.api, "hover" + std::to_string(i), std::string("off.png"), std::string("on.png"), true);
        if (!s) {
            state.SkipWithError("no sprite");
            return;
        }
        s->node->setPosition(float(i * 10 % 1280), 650);
        b.api.AttachDisplay(s);
    }
    float x = 0;
    for (auto _ : state) {
        x = x > 1200 ? 0 : x + 7;
        b.api.input().dispatchMouse({engine::MouseAction::Move, -1, x, 652});
    }
    state.counters["hover_sprites"] = double(h);
}
BENCHMARK(BM_MouseMove)
    ->Args({500, 0})
    ->Args({5000, 0})
    ->Args({500, 10})
    ->Args({5000, 10})
    ->Args({500, 100})
    ->Unit(benchmark::kMicrosecond);

}  // namespace
