// Frames of the real loop at 1280x720 offscreen: 200 moving sprites, the same with 300 Korean glyphs,
// a still screen (which the loop does not draw again), a second at rest, a screen of 2000 labels at
// rest beside 10 sprites that act, and the resident size.
// "process_cpu_ms" counts every thread of the process (llvmpipe rasterises on threads of its own);
// "CPU" is the main thread's.
#include <benchmark/benchmark.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <memory>
#include <vector>

#include "engine/scene/Action.h"
#include "engine/scene/ColorLayer.h"
#include "engine/Director.h"
#include "engine/image/Image.h"
#include "engine/image/PngWriter.h"
#include "engine/text/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/text/TextSystem.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/Window.h"
#include "resident_memory.h"

namespace {

using namespace engine;

double processCpuMs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

std::shared_ptr<Texture> picture(int size, uint8_t r, uint8_t g, uint8_t b) {
    Image img{size, size, {}};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // A soft-edged disc, so that blending does real work.
            float dx = x - size / 2.0f, dy = y - size / 2.0f;
            uint8_t a = dx * dx + dy * dy < size * size / 4.0f ? 255 : 0;
            img.pixels.insert(img.pixels.end(), {r, g, b, a});
        }
    return Texture::fromImage(img);
}

struct Screen {
    std::unique_ptr<Window> window = Window::open({"gfx bench", 1280, 720, false, {1280, 720}});
    std::unique_ptr<Director> director = window ? std::make_unique<Director>(*window) : nullptr;
    Node::Ptr scene = Node::create();
    std::vector<std::shared_ptr<Sprite>> sprites;

    Screen() {
        if (!director) return;
        director->setFixedStep(true);
        director->runScene(scene);
        scene->addChild(ColorLayer::create({30, 30, 60}, 255, {1280, 720}));
        // Four pictures, each shown by 50 sprites, added picture by picture as a screen is built.
        const std::shared_ptr<Texture> pics[4] = {picture(64, 255, 80, 80), picture(64, 80, 255, 80),
                                                  picture(64, 80, 80, 255), picture(64, 255, 255, 80)};
        for (int i = 0; i < 200; ++i) {
            auto s = Sprite::createWithTexture(pics[i / 50]);
            s->setPosition(40 + (i % 20) * 62.0f, 60 + (i / 20) * 64.0f);
            s->setRotation(i * 7.0f);
            s->setOpacity(static_cast<uint8_t>(160 + i % 90));
            scene->addChild(s);
            sprites.push_back(s);
        }
    }
    void move(int frame) {
        for (size_t i = 0; i < sprites.size(); ++i) {
            Vec2 p = sprites[i]->position();
            sprites[i]->setPosition(p.x + ((frame + i) % 2 ? 1.0f : -1.0f), p.y);
        }
    }
};

void report(benchmark::State& state, Screen& s, double cpuStart, uint64_t drawnStart) {
    double frames = static_cast<double>(state.iterations());
    state.counters["process_cpu_ms"] = (processCpuMs() - cpuStart) / frames;
    state.counters["frames_drawn"] = static_cast<double>(s.director->framesDrawn() - drawnStart);
    state.counters["draw_calls"] = s.director->renderer().stats().drawCalls;
    state.counters["quads"] = s.director->renderer().stats().quads;
}

// Every frame each sprite moves a pixel, so every frame is drawn.
void runMovingFrames(benchmark::State& state, Screen& s) {
    s.director->frame();
    int frame = 0;
    double cpu = processCpuMs();
    uint64_t drawn = s.director->framesDrawn();
    for (auto _ : state) {
        s.move(++frame);
        s.director->renderer().resetStats();
        s.director->frame();
    }
    report(state, s, cpu, drawn);
}

void BM_Frame200Sprites(benchmark::State& state) {
    Screen s;
    if (!s.director) return state.SkipWithError("no GL context");
    runMovingFrames(state, s);
}
BENCHMARK(BM_Frame200Sprites)->Unit(benchmark::kMillisecond);

void BM_Frame200SpritesAnd300Glyphs(benchmark::State& state) {
    Screen s;
    if (!s.director) return state.SkipWithError("no GL context");
    auto text = std::make_shared<TextSystem>();
    for (int i = 0; i < 10; ++i) {
        // Thirty letters a line, spaces included.
        auto l = Label::create(text, "그날은 비가 내렸다 우리는 오래된 역 앞에서 또 만났다", "NanumGothic", 28);
        l->setAnchorPoint({0, 0});
        l->setPosition(20, 20 + 68.0f * i);
        s.scene->addChild(l);
    }
    runMovingFrames(state, s);
}
BENCHMARK(BM_Frame200SpritesAnd300Glyphs)->Unit(benchmark::kMillisecond);

// Nothing changes: the loop ticks and steps but neither draws nor presents.
void BM_StillFrame(benchmark::State& state) {
    Screen s;
    if (!s.director) return state.SkipWithError("no GL context");
    s.director->frame();
    double cpu = processCpuMs();
    uint64_t drawn = s.director->framesDrawn();
    for (auto _ : state) s.director->frame();
    report(state, s, cpu, drawn);
}
BENCHMARK(BM_StillFrame)->Unit(benchmark::kMicrosecond);

// A second of the real-time loop on a still screen: the share of one core the process uses at rest.
void BM_IdleSecondRealTime(benchmark::State& state) {
    Screen s;
    if (!s.director) return state.SkipWithError("no GL context");
    s.director->setFixedStep(false);
    s.director->frame();
    double cpu = processCpuMs();
    uint64_t drawn = s.director->framesDrawn();
    for (auto _ : state) {
        int frames = 0;
        s.director->setTick([&](float) {
            if (++frames == 60) s.director->end();
        });
        s.director->run();
    }
    s.director->setTick(nullptr);
    report(state, s, cpu, drawn);
    state.counters["core_percent"] = state.counters["process_cpu_ms"] / 10.0;
}
BENCHMARK(BM_IdleSecondRealTime)->Iterations(2)->Unit(benchmark::kMillisecond);

// A backlog and a text window at rest: 2000 short labels that each ran a fade-in which has ended, and
// 10 sprites whose actions never end. Moving sprites are drawn every frame; waiting ones (a repeated
// delay) change nothing, so that frame is the loop's own work without drawing.
struct RestingLabels {
    std::unique_ptr<Window> window = Window::open({"gfx bench", 1280, 720, false, {1280, 720}});
    std::unique_ptr<Director> director = window ? std::make_unique<Director>(*window) : nullptr;
    Node::Ptr scene = Node::create();

    explicit RestingLabels(bool moving) {
        if (!director) return;
        director->setFixedStep(true);
        director->runScene(scene);
        auto text = std::make_shared<TextSystem>();
        for (int group = 0; group < 2; ++group) {
            auto box = Node::create();
            scene->addChild(box);
            for (int i = 0; i < 1000; ++i) {
                auto l = Label::create(text, "그날", "NanumGothic", 12);
                l->setPosition(20 + (i % 40) * 31.0f, 10 + group * 360 + (i / 40) * 14.0f);
                l->setOpacity(0);
                l->runAction(std::make_unique<FadeTo>(0.05f, 255));
                box->addChild(l);
            }
        }
        const auto pic = picture(64, 255, 80, 80);
        for (int i = 0; i < 10; ++i) {
            auto s = Sprite::createWithTexture(pic);
            s->setPosition(100 + i * 110.0f, 360);
            ActionPtr step = moving ? make<Sequence>(std::make_unique<MoveBy>(0.5f, Vec2{0, 40}),
                                                     std::make_unique<MoveBy>(0.5f, Vec2{0, -40}))
                                    : std::make_unique<DelayTime>(0.5f);
            s->runAction(std::make_unique<RepeatForever>(std::move(step)));
            scene->addChild(s);
        }
        // The fades end; the labels rest from here on.
        for (int i = 0; i < 10; ++i) director->frame();
    }
};

void runRestingLabels(benchmark::State& state, bool moving) {
    RestingLabels s(moving);
    if (!s.director) return state.SkipWithError("no GL context");
    double cpu = processCpuMs();
    uint64_t drawn = s.director->framesDrawn();
    for (auto _ : state) {
        s.director->renderer().resetStats();
        s.director->frame();
    }
    double frames = static_cast<double>(state.iterations());
    state.counters["process_cpu_ms"] = (processCpuMs() - cpu) / frames;
    state.counters["frames_drawn"] = static_cast<double>(s.director->framesDrawn() - drawn);
}

void BM_Frame2000RestingLabels10MovingSprites(benchmark::State& state) { runRestingLabels(state, true); }
BENCHMARK(BM_Frame2000RestingLabels10MovingSprites)->Unit(benchmark::kMillisecond);

void BM_Frame2000RestingLabels10WaitingSprites(benchmark::State& state) { runRestingLabels(state, false); }
BENCHMARK(BM_Frame2000RestingLabels10WaitingSprites)->Unit(benchmark::kMicrosecond);

// Resident size of the window showing one full-screen picture (from a PNG file) and a line of Korean.
void BM_ResidentPictureAndKoreanLine(benchmark::State& state) {
    auto window = Window::open({"gfx bench", 1280, 720, false, {1280, 720}});
    if (!window) return state.SkipWithError("no GL context");
    Director director(*window);
    auto scene = Node::create();
    director.runScene(scene);
    director.frame();
    const long windowOnly = benchmemory::resident().total;
    Image full{1280, 720, std::vector<uint8_t>(1280 * 720 * 4)};
    for (size_t i = 0; i < full.pixels.size(); ++i)
        full.pixels[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : i * 7 / 13);
    std::string path = (std::filesystem::temp_directory_path() / "kova_gfx_bench_bg.png").string();
    std::string error;
    if (!engine::savePngAtLevel(full, path, engine::kPngFastest, error)) return state.SkipWithError(error.c_str());
    full = Image{};
    const long beforePicture = benchmemory::resident().total;
    long beforeLine = 0;
    for (auto _ : state) {
        auto bg = Sprite::createFromFile(director.textures(), path);
        bg->setPosition(640, 360);
        scene->addChild(bg);
        for (int i = 0; i < 3; ++i) director.frame();
        beforeLine = benchmemory::resident().total;
        auto text = std::make_shared<TextSystem>();
        auto line = Label::create(text, "그날은 비가 내렸다, 우리는 다시 만났다.", "NanumGothic", 40);
        line->setPosition(640, 100);
        scene->addChild(line);
        for (int i = 0; i < 3; ++i) director.frame();
    }
    std::filesystem::remove(path);
    const long end = benchmemory::resident().total;
    state.counters["rss_MiB"] = benchmemory::mib(end);
    state.counters["rss_empty_window_MiB"] = benchmemory::mib(windowOnly);
    state.counters["picture_added_MiB"] = benchmemory::mib(beforeLine - beforePicture);
    state.counters["line_added_MiB"] = benchmemory::mib(end - beforeLine);
}
BENCHMARK(BM_ResidentPictureAndKoreanLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
