// takeScreenShot of a 1280 x 720 scene, without a file and with its PNG written, over two kinds of
// picture: flat fields with outlines (like the game's own placeholder pictures) and a full-screen
// painting with smooth gradients and grain (the hardest case for the compressor), each with four
// translucent panels over it. Target: under 20 ms with the PNG, whose size is given as png_bytes.
// The encoder is also timed alone on the same screens, apart from the drawing and the disk.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "api/media/ScreenShot.h"
#include "api/Scene.h"
#include "api/nodes/Sprite.h"
#include "api_bench.h"
#include "engine/Director.h"
#include "engine/image/Image.h"
#include "engine/image/PngWriter.h"
#include "engine/gfx/RenderTarget.h"

namespace {

engine::Image painting(int w, int h, uint8_t alpha) {
    engine::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    uint32_t noise = 12345;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            noise = noise * 1664525u + 1013904223u;
            const int grain = static_cast<int>(noise >> 29) - 4;
            uint8_t* p = img.pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = static_cast<uint8_t>(std::clamp(x * 200 / w + 30 + grain, 0, 255));
            p[1] = static_cast<uint8_t>(std::clamp(y * 180 / h + 40 + grain, 0, 255));
            p[2] = static_cast<uint8_t>(std::clamp((x + y) * 120 / (w + h) + 90 + grain, 0, 255));
            p[3] = alpha;
        }
    return img;
}

// Flat fields of a few colours, each with a one-pixel outline.
engine::Image fields(int w, int h, uint8_t alpha) {
    engine::Image img{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int cell = (x / 160 + y / 120) % 4;
            const bool outline = x % 160 == 0 || y % 120 == 0;
            uint8_t* p = img.pixels.data() + (static_cast<size_t>(y) * w + x) * 4;
            p[0] = outline ? 20 : static_cast<uint8_t>(60 + cell * 40);
            p[1] = outline ? 20 : static_cast<uint8_t>(140 - cell * 20);
            p[2] = outline ? 20 : static_cast<uint8_t>(90 + cell * 30);
            p[3] = alpha;
        }
    return img;
}

struct ScreenShotBench : apibench::ApiBench {
    explicit ScreenShotBench(engine::Image (*picture)(int, int, uint8_t)) {
        std::string error;
        engine::savePngAtLevel(picture(1280, 720, 255), folder + "/bg.png", engine::kPngFastest, error);
        engine::savePngAtLevel(picture(300, 200, 160), folder + "/panel.png", engine::kPngFastest, error);
        kova::Scene::create(api);
        put("bg", "bg.png", 640, 360);
        for (int i = 0; i < 4; ++i) put("panel" + std::to_string(i), "panel.png", 200 + i * 280, 500);
    }
    void put(const std::string& id, const std::string& file, double x, double y) {
        auto s = kova::Sprite::create(api, id, file, std::nullopt, true);
        if (!s) return;
        s->setPosition(x, y);
        api.AttachDisplay(s);
    }
};

void BM_ScreenShot(benchmark::State& state, engine::Image (*picture)(int, int, uint8_t), bool withFile) {
    ScreenShotBench b(picture);
    const std::optional<std::string> path = withFile ? std::optional<std::string>("shot.png") : std::nullopt;
    for (auto _ : state)
        kova::takeScreenShot(b.api, [](std::shared_ptr<kova::Sprite> s) { benchmark::DoNotOptimize(s); }, path);
    if (path) {
        std::error_code error;
        const auto bytes = std::filesystem::file_size(b.files.writablePath() + "/" + *path, error);
        state.counters["png_bytes"] = error ? -1.0 : static_cast<double>(bytes);
    }
}

void BM_EncodeScreen(benchmark::State& state, engine::Image (*picture)(int, int, uint8_t)) {
    ScreenShotBench b(picture);
    auto target = engine::RenderTarget::create(1280, 720);
    if (!target) return state.SkipWithError("no render target");
    target->begin(b.director->renderer(), {0, 0, 0, 1});
    b.api.scene()->visit();
    target->end(b.director->renderer());
    const engine::Image screen = target->readPixels();
    size_t bytes = 0;
    for (auto _ : state) bytes = engine::encodePngAtLevel(screen, engine::kPngFastest).size();
    state.counters["png_bytes"] = static_cast<double>(bytes);
}

}  // namespace

BENCHMARK_CAPTURE(BM_ScreenShot, fields_picture_only, fields, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ScreenShot, fields_with_png, fields, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ScreenShot, painting_picture_only, painting, false)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_ScreenShot, painting_with_png, painting, true)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EncodeScreen, fields, fields)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(BM_EncodeScreen, painting, painting)->Unit(benchmark::kMillisecond)->UseRealTime();
