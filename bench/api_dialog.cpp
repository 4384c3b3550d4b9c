// The text window with a 160-letter Korean line, on a 1280x720 offscreen window (llvmpipe) with a
// real audio engine on the dummy device. Targets, CPU of the main thread:
//   BM_ShowAllOf160Letters     the line written and all of it shown in one frame (labels, ids,
//                              backlog letters, 160 typing sounds): under 2 ms
//   BM_DrawTypedLine           the line shown and drawn again once its glyphs are in the atlas:
//                              "uploads" counts atlas pages with new pixels at draw time: 0
//   BM_Step160LetterAnimations one global-timer frame with 160 letters each playing text_anim: under 0.3 ms
//   BM_ShownFrameCursorBlinking one whole frame (timers, actions, drawing) with the line shown and
//                              the cursor blinking: under 1 ms
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/Timer.h"
#include "api/animation/AnimMgr.h"
#include "api/media/SoundRegistry.h"
#include "api/nodes/Node.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "base/Utf8.h"
#include "engine/Director.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Window.h"
#include "engine/media/AudioEngine.h"
#include "engine/media/Scheduler.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/TextSystem.h"
#include "vm/Machine.h"

namespace {

using nlohmann::json;

// 160 letters, spaces included, as a story line runs.
std::vector<std::string> koreanLine() {
    const std::string text =
        "그날은 비가 내렸다 우리는 오래된 역 앞에서 다시 만났고 아무 말도 하지 않은 채 한참을 서 있었다 "
        "젖은 벚꽃잎이 발밑에 흩어져 있었고 멀리서 기차가 들어오는 소리가 들렸다 너는 웃으며 우산을 내밀었다 "
        "나는 그 손을 잡지 못했다";
    auto letters = base::splitUtf8Characters(text);
    letters.resize(160, "다");
    return letters;
}

// 30 ms of a 16-bit mono square wave.
void writeClick(const std::string& path) {
    const std::uint32_t rate = 44100, frames = rate * 3 / 100;
    std::ofstream out(path, std::ios::binary);
    auto put = [&out](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>((v >> (8 * i)) & 0xff));
    };
    out.write("RIFF", 4);
    put(36 + frames * 2, 4);
    out.write("WAVEfmt ", 8);
    put(16, 4), put(1, 2), put(1, 2), put(rate, 4), put(rate * 2, 4), put(2, 2), put(16, 2);
    out.write("data", 4);
    put(frames * 2, 4);
    for (std::uint32_t i = 0; i < frames; ++i) put((i / 50) % 2 ? 0x2000 : 0xe000, 2);
}

struct Stage {
    std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-dialog-bench-XXXXXX").string();
        return mkdtemp(pattern.data()) ? pattern : std::filesystem::temp_directory_path().string();
    }();
    std::unique_ptr<engine::Window> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        return engine::Window::open({"dialog bench", 1280, 720, false, {1280, 720}});
    }();
    std::unique_ptr<engine::Director> director = window ? std::make_unique<engine::Director>(*window) : nullptr;
    engine::Scheduler scheduler;
    engine::FileUtils files{folder, folder + "/writable"};
    engine::AudioEngine audio;
    std::unique_ptr<kova::Api> api;
    std::unique_ptr<kova::Backlog> backlog;
    std::unique_ptr<kova::SoundRegistry> sounds;
    std::unique_ptr<kova::Dialog> dialog;
    std::shared_ptr<kova::DialogConfig> config = std::make_shared<kova::DialogConfig>();
    std::vector<std::string> line = koreanLine();

    Stage() {
        if (!director) return;
        director->setFixedStep(true);
        director->setTick([this](float dt) { scheduler.tick(dt); });
        api = std::make_unique<kova::Api>(
            kova::Platform{*director, scheduler, files, [] { return 1'700'000'000.0; }, nullptr, &audio});
        kova::Scene::create(*api);
        backlog = std::make_unique<kova::Backlog>(*api);
        sounds = std::make_unique<kova::SoundRegistry>(*api);
        dialog = std::make_unique<kova::Dialog>(*api, *backlog, *sounds);
        engine::FileUtils::createDirectory(folder + "/sound");
        writeClick(folder + "/sound/hbx_type.wav");
        api->FILES.set("sound/type.wav", "sound/hbx_type.wav");
        // The library's "대화" window with a typing sound and margins.
        config->x = 10;
        config->y = 710;
        config->width = 1260;
        config->height = 250;
        config->background_color = kova::ColorList{60, 60, 60, 122};
        config->text_color = kova::ColorList{255, 255, 255, 255};
        config->text_rate = 0.02;
        config->marginX = 20;
        config->marginY = 10;
        config->size = 28;
        config->text_outline = kova::EffectList{0, 0, 0, 255, 2};
        config->sound = "type.wav";
        config->cursor.anim = "";
        dialog->SetConfig("대화", config);
        dialog->UseConfig("대화");
    }
    ~Stage() {
        dialog.reset();
        sounds.reset();
        backlog.reset();
        if (director) director->runScene(nullptr);
        api.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    // The window emptied, the backlog forgotten: ready for the line again.
    void clear() {
        dialog->Reset();
        dialog->ClearShowingCache();
        backlog->clear();
    }
    void showLine() {
        dialog->Add(line);
        dialog->showAllLetters();
    }
    int typingPlay() const {
        auto r = sounds->Sounds.find(kova::Dialog::kTextSoundId);
        return r ? r->audioId : -1;
    }
    // Atlas pages that have pixels not yet on the GPU (what the next draw uploads).
    int pendingUploads() const {
        int n = 0;
        const auto& pages = director->text()->atlas().pages();
        for (std::size_t i = 0; i < pages.size(); ++i)
            n += !pages[i].dirty.empty() || !director->text()->pageTexture(static_cast<int>(i));
        return n;
    }
};

void BM_ShowAllOf160Letters(benchmark::State& state) {
    Stage s;
    if (!s.api) return state.SkipWithError("no GL context");
    s.showLine();  // fonts opened, glyphs rasterised
    s.director->frame();
    const int before = s.typingPlay();
    std::int64_t shown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.clear();
        state.ResumeTiming();
        s.showLine();
        shown += static_cast<std::int64_t>(s.dialog->allwords.size());
    }
    state.counters["letters"] = static_cast<double>(shown) / static_cast<double>(state.iterations());
    state.counters["backlog"] = static_cast<double>(s.backlog->pending.size());
    state.counters["sounds"] =
        static_cast<double>(s.typingPlay() - before) / static_cast<double>(state.iterations());
    if (s.dialog->allwords.size() != 160) state.SkipWithError("not every letter was shown");
}
BENCHMARK(BM_ShowAllOf160Letters)->Unit(benchmark::kMillisecond);

void BM_DrawTypedLine(benchmark::State& state) {
    Stage s;
    if (!s.api) return state.SkipWithError("no GL context");
    s.showLine();
    s.director->frame();
    int uploads = 0, drawCalls = 0, quads = 0;
    for (auto _ : state) {
        state.PauseTiming();
        s.clear();
        state.ResumeTiming();
        s.showLine();
        uploads += s.pendingUploads();
        s.director->renderer().resetStats();
        s.director->frame();
        drawCalls = s.director->renderer().stats().drawCalls;
        quads = s.director->renderer().stats().quads;
    }
    state.counters["uploads"] = uploads;
    state.counters["draw_calls"] = drawCalls;
    state.counters["quads"] = quads;
    state.counters["atlas_pages"] = static_cast<double>(s.director->text()->atlas().pages().size());
    if (uploads != 0) state.SkipWithError("glyphs were uploaded again");
}
BENCHMARK(BM_DrawTypedLine)->Unit(benchmark::kMillisecond);

void BM_Step160LetterAnimations(benchmark::State& state) {
    Stage s;
    if (!s.api) return state.SkipWithError("no GL context");
    // A long fade up and a rise, so that every letter plays all through the measurement.
    auto stmt = [](int channel, double v) { return json{{"s", 0}, {"t", channel}, {"o", 1}, {"v", v}}; };
    const json anim = {{"name", "글자등장"},
                       {"nodes",
                        {{{"idx", 1.0},
                          {"frames",
                           {{{"frame", 0.0}, {"stmts", {stmt(8, 0), stmt(1, 6)}}},
                            {{"frame", 100000.0}, {"stmts", {stmt(8, 255), stmt(1, 0)}}}}}}}}};
    s.api->animMgr().registAnimation(vm::AnimationRecord{anim.dump(), 1, 10});
    s.config->text_anim = "글자등장";
    s.config->sound.reset();
    s.showLine();
    const auto letters = s.dialog->animWords.size();
    for (auto _ : state) s.api->globalTimer().tick(1.0 / 60);
    state.counters["animated"] = static_cast<double>(letters);
    state.counters["timers"] = static_cast<double>(s.api->_regist_.Timers.size());
    if (s.dialog->animWords.size() != letters || letters < 130) state.SkipWithError("the letters stopped animating");
}
BENCHMARK(BM_Step160LetterAnimations)->Unit(benchmark::kMicrosecond);

void BM_ShownFrameCursorBlinking(benchmark::State& state) {
    Stage s;
    if (!s.api) return state.SkipWithError("no GL context");
    s.showLine();
    for (int i = 0; i < 3; ++i) s.director->frame();  // the cursor shown and blinking
    if (!s.dialog->cursor || !s.dialog->cursor->isVisible() || s.dialog->cursor->ActiveActions() != 1)
        return state.SkipWithError("the cursor does not blink");
    int drawCalls = 0;
    for (auto _ : state) {
        s.director->renderer().resetStats();
        s.director->frame();
        drawCalls = s.director->renderer().stats().drawCalls;
    }
    state.counters["draw_calls"] = drawCalls;
    state.counters["letters"] = static_cast<double>(s.dialog->allwords.size());
}
BENCHMARK(BM_ShownFrameCursorBlinking)->Unit(benchmark::kMillisecond);

}  // namespace
