// The display registry and records at the sizes a screen of the game reaches, on a real offscreen
// window: attaching and detaching 1000 nodes (plain nodes and sprites of a small PNG), saving and
// rebuilding 200 nodes of mixed classes, and frames of 200 sprites with running tweens.
// "process_cpu_ms" counts every thread of the process (llvmpipe rasterises on threads of its own),
// "thread_cpu_ms" the main thread alone; both per iteration.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/animation/TweenCombined.h"
#include "api/animation/TweenSimple.h"
#include "api/nodes/ClippingNode.h"
#include "api/nodes/ColorLayer.h"
#include "api/nodes/Label.h"
#include "api/nodes/Node.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/Sprite.h"
#include "api_bench.h"
#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/image/Image.h"
#include "engine/media/Scheduler.h"
#include "engine/platform/FileUtils.h"

namespace {

using nlohmann::json;

using apibench::cpuMs;

// CPU time of the process and of the main thread over the timed part of a benchmark.
struct CpuClock {
    double process = cpuMs(CLOCK_PROCESS_CPUTIME_ID), thread = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    void report(benchmark::State& state) const {
        const double n = static_cast<double>(state.iterations());
        state.counters["process_cpu_ms"] = (cpuMs(CLOCK_PROCESS_CPUTIME_ID) - process) / n;
        state.counters["thread_cpu_ms"] = (cpuMs(CLOCK_THREAD_CPUTIME_ID) - thread) / n;
    }
};

// A window at the design size, a fixed-step director ticking the scheduler, an Api over a temporary
// resource root holding one small PNG, and a scene.
struct Stage {
    std::filesystem::path folder;
    std::unique_ptr<engine::Window> window;
    std::unique_ptr<engine::Director> director;
    engine::Scheduler scheduler;
    std::unique_ptr<engine::FileUtils> files;
    std::unique_ptr<kova::Api> api;

    Stage() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-api-display-XXXXXX").string();
        if (!mkdtemp(pattern.data())) return;
        folder = pattern;
        window = engine::Window::open({"api display bench", 1280, 720, false, {1280, 720}});
        if (!window) return;
        director = std::make_unique<engine::Director>(*window);
        director->setFixedStep(true);
        director->setTick([this](float dt) { scheduler.tick(dt); });
        std::filesystem::create_directories(folder / "writable");
        writePng("pic.png", 32, 32);
        files = std::make_unique<engine::FileUtils>(folder.string(), (folder / "writable").string());
        api = std::make_unique<kova::Api>(kova::Platform{*director, scheduler, *files, [] { return 1.7e9; }});
        kova::Scene::create(*api);
    }
    ~Stage() {
        if (director) {
            director->setTick(nullptr);
            director->runScene(nullptr);
        }
        api.reset();
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    bool ready() const { return api != nullptr; }

    // A soft disc, so that blending does real work.
    void writePng(const std::string& name, int w, int h) {
        engine::Image img{w, h, {}};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = x - w / 2.0f, dy = y - h / 2.0f;
                const uint8_t a = dx * dx + dy * dy < w * h / 4.0f ? 255 : 0;
                img.pixels.insert(img.pixels.end(), {200, uint8_t(x * 8), uint8_t(y * 8), a});
            }
        const auto bytes = engine::encodePng(img);
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              static_cast<std::streamsize>(bytes.size()));
    }

    std::shared_ptr<kova::Node> sprite(const std::string& id) {
        return kova::Sprite::create(*api, id, std::string("pic.png"), std::nullopt, true);
    }
};

// 1000 nodes in the shape of a screen: 250 top-level groups (plain nodes), each holding a sprite, a
// plain node and another sprite. Parents come first, as the commands make them.
struct Batch {
    std::vector<std::shared_ptr<kova::Node>> nodes;
    std::vector<std::string> parents;
};

Batch makeTree(Stage& s) {
    Batch b;
    b.nodes.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "node_" + std::to_string(i);
        const int slot = i % 4;
        b.nodes.push_back(slot == 0 || slot == 2 ? kova::Node::create(*s.api, id) : s.sprite(id));
        b.parents.push_back(slot == 0 ? "" : "node_" + std::to_string(i - slot));
        b.nodes.back()->setPosition(double(i % 40) * 30, double(i / 40) * 28);
    }
    return b;
}

// 1000 nodes side by side at the top level, half of them sprites.
Batch makeFlat(Stage& s) {
    Batch b;
    b.nodes.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "node_" + std::to_string(i);
        b.nodes.push_back(i % 2 ? s.sprite(id) : kova::Node::create(*s.api, id));
        b.parents.emplace_back();
    }
    return b;
}

// One top-level plain node holding 999 others, half of them sprites; detaching the first takes all.
Batch makeWide(Stage& s) {
    Batch b;
    b.nodes.reserve(1000);
    for (int i = 0; i < 1000; ++i) {
        const std::string id = "node_" + std::to_string(i);
        b.nodes.push_back(i % 2 ? s.sprite(id) : kova::Node::create(*s.api, id));
        b.parents.push_back(i == 0 ? "" : "node_0");
    }
    return b;
}

void attachAll(Stage& s, const Batch& b) {
    for (size_t i = 0; i < b.nodes.size(); ++i) s.api->AttachDisplay(b.nodes[i], b.parents[i]);
}

// Every node detached one by one, in creation order (a group takes its members with it).
void detachAll(Stage& s, const Batch& b) {
    for (const auto& n : b.nodes) s.api->DetachDisplay(n);
}

template <Batch (*Make)(Stage&)>
void BM_AttachDetach1000(benchmark::State& state) {
    Stage s;
    if (!s.ready()) return state.SkipWithError("no GL context");
    double timedMs = 0;
    size_t registered = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Batch b = Make(s);
        state.ResumeTiming();
        const double start = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        attachAll(s, b);
        registered = s.api->_regist_.Display.size();
        detachAll(s, b);
        timedMs += cpuMs(CLOCK_THREAD_CPUTIME_ID) - start;
        state.PauseTiming();
        b = {};
        state.ResumeTiming();
    }
    state.counters["thread_cpu_ms"] = timedMs / static_cast<double>(state.iterations());
    state.counters["registered"] = static_cast<double>(registered);
    state.counters["left"] = static_cast<double>(s.api->_regist_.Display.size());
}
BENCHMARK(BM_AttachDetach1000<makeTree>)->Name("BM_AttachDetach1000/tree")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachDetach1000<makeFlat>)->Name("BM_AttachDetach1000/flat")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AttachDetach1000<makeWide>)->Name("BM_AttachDetach1000/wide")->Unit(benchmark::kMillisecond);

// The same with the nodes' creation (the sprites' texture comes from the engine's cache).
void BM_CreateAttachDetach1000(benchmark::State& state) {
    Stage s;
    if (!s.ready()) return state.SkipWithError("no GL context");
    CpuClock cpu;
    for (auto _ : state) {
        Batch b = makeTree(s);
        attachAll(s, b);
        detachAll(s, b);
    }
    cpu.report(state);
}
BENCHMARK(BM_CreateAttachDetach1000)->Unit(benchmark::kMillisecond);

// 200 nodes of mixed classes, in 20 groups of 10: a plain node holding a sprite, a label and a
// clipping node, which holds two sprites and a colour layer; a colour layer, a sprite and a label at
// the top level.
void buildMixed(Stage& s) {
    kova::Api& api = *s.api;
    for (int g = 0; g < 20; ++g) {
        const std::string k = std::to_string(g);
        auto group = kova::Node::create(api, "group" + k);
        group->setContentSize(300, 200);
        group->setAnchorPoint(0, 1);
        group->setPosition(double(g % 4) * 320, double(g / 4) * 140);
        api.AttachDisplay(group);
        auto clip = kova::ClippingNode::create(api, "clip" + k);
        clip->setContentSize(200, 100);
        clip->setClippingSize(100, 50, 180, 80);
        clip->setPosition(40.0, 60.0);
        api.AttachDisplay(clip, "group" + k);
        for (const auto& [id, parent] : {std::pair{"a", "group"}, {"b", "clip"}, {"c", "clip"}, {"d", ""}}) {
            auto sp = s.sprite(std::string("sprite_") + id + k);
            sp->setPosition(double(g) * 7, 30.0);
            sp->setOpacity(200);
            sp->setColor(255, 200, 180);
            sp->connect = "label_" + k;
            api.AttachDisplay(sp, *parent ? parent + k : "");
        }
        auto layer = kova::ColorLayer::create(api, "layer" + k, 20, 20, 60, 180, 300, 40);
        layer->setPosition(0.0, 720.0);
        layer->connect = "touch_" + k;
        api.AttachDisplay(layer);
        api.AttachDisplay(kova::ColorLayer::create(api, "inner" + k, 200, 0, 0, 255, 50, 20), "clip" + k);
        auto name = kova::Label::create(api, "name" + k, "이름표 " + k, "NanumGothic", 24);
        name->setColor(250, 240, 200);
        name->setStroke(0, 0, 0, 255, 2);
        api.AttachDisplay(name, "group" + k);
        auto line = kova::Label::create(api, "line" + k, "그날은 비가 내렸다", "NanumGothic", 20);
        line->setGlow(255, 255, 0, 255);
        api.AttachDisplay(line);
    }
}

// What a save keeps: every registered node's record, as one JSON text.
std::string save(kova::Api& api) {
    json list = json::array();
    for (const auto& n : api._regist_.Display.values()) list.push_back(n->serialize());
    return list.dump();
}

// What a load does with it: a new scene, then every record re-created in drawOrder and attached
// under its parent by id. The number of nodes made.
size_t rebuild(kova::Api& api, const std::string& text) {
    json list = json::parse(text);
    std::stable_sort(list.begin(), list.end(), [](const json& a, const json& b) {
        return a.value("drawOrder", 0) < b.value("drawOrder", 0);
    });
    kova::Scene::create(api);
    size_t made = 0;
    for (const json& r : list) {
        auto n = kova::genNode(api, r);
        if (!n) continue;
        ++made;
        const json& parent = r["parent"];
        api.AttachDisplay(n, parent.value("type", "") == "Scene" ? "" : parent.value("id", ""));
    }
    return made;
}

void BM_SaveAndRebuild200Mixed(benchmark::State& state) {
    Stage s;
    if (!s.ready()) return state.SkipWithError("no GL context");
    buildMixed(s);
    s.director->frame();
    size_t made = 0, bytes = 0;
    CpuClock cpu;
    for (auto _ : state) {
        const std::string text = save(*s.api);
        bytes = text.size();
        made = rebuild(*s.api, text);
    }
    cpu.report(state);
    state.counters["nodes"] = static_cast<double>(made);
    state.counters["record_bytes"] = static_cast<double>(bytes);
    if (made != 200) state.SkipWithError("not every node came back");
}
BENCHMARK(BM_SaveAndRebuild200Mixed)->Unit(benchmark::kMillisecond);

// The two halves apart: the records of 200 nodes as text, and the rebuild from that text.
void BM_Save200Mixed(benchmark::State& state) {
    Stage s;
    if (!s.ready()) return state.SkipWithError("no GL context");
    buildMixed(s);
    for (auto _ : state) benchmark::DoNotOptimize(save(*s.api));
}
BENCHMARK(BM_Save200Mixed)->Unit(benchmark::kMillisecond);

void BM_Rebuild200Mixed(benchmark::State& state) {
    Stage s;
    if (!s.ready()) return state.SkipWithError("no GL context");
    buildMixed(s);
    const std::string text = save(*s.api);
    for (auto _ : state) {
        state.PauseTiming();
        // The old screen leaves outside the timing: a load makes its scene after Clear.
        s.api->Clear();
        s.director->runScene(nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(rebuild(*s.api, text));
    }
}
BENCHMARK(BM_Rebuild200Mixed)->Unit(benchmark::kMillisecond);

// 200 sprites over a full-screen layer, each moving back and forth and fading in and out without end,
// through the API's tween actions; one fixed-step frame per iteration, drawn.
void BM_Frame200TweenedSprites(benchmark::State& state) {
    Stage s;
    if (!s.ready()) return state.SkipWithError("no GL context");
    kova::Api& api = *s.api;
    api.AttachDisplay(kova::ColorLayer::create(api, "back", 30, 30, 60, 255, 1280, 720));
    api.FindNode("back")->setPosition(0.0, 720.0);
    using kova::TweenPtr;
    for (int i = 0; i < 200; ++i) {
        auto sp = s.sprite("sprite_" + std::to_string(i));
        sp->setPosition(40.0 + (i % 20) * 62, 60.0 + (i / 20) * 64);
        sp->setRotate(i * 7);
        api.AttachDisplay(sp);
        const double t = 0.5 + (i % 7) * 0.1;
        auto move = std::make_shared<kova::Sequence>(std::vector<TweenPtr>{
            std::make_shared<kova::MoveBy>(t, 20, 10), std::make_shared<kova::MoveBy>(t, -20, -10)});
        auto fade = std::make_shared<kova::Sequence>(std::vector<TweenPtr>{std::make_shared<kova::FadeTo>(t * 1.5, 60),
                                                                           std::make_shared<kova::FadeTo>(t * 1.5, 255)});
        kova::Forever(move).run(*sp);
        kova::Forever(fade).run(*sp);
    }
    for (int i = 0; i < 10; ++i) s.director->frame();
    const uint64_t drawn = s.director->framesDrawn();
    CpuClock cpu;
    for (auto _ : state) s.director->frame();
    cpu.report(state);
    state.counters["frames_drawn"] = static_cast<double>(s.director->framesDrawn() - drawn);
    state.counters["actions"] = static_cast<double>(api.FindNode("sprite_0")->ActiveActions());
}
BENCHMARK(BM_Frame200TweenedSprites)->Unit(benchmark::kMillisecond);

}  // namespace
