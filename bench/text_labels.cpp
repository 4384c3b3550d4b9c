// Korean text at 1280x720 offscreen: 300 glyphs laid out and drawn per frame, as whole lines and as
// the text window's one label per letter; and the memory one line of Korean costs.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/text/Label.h"
#include "engine/text/TextSystem.h"
#include "base/Utf8.h"
#include "engine/gfx/Window.h"
#include "resident_memory.h"

namespace {

using namespace engine;

// Ten lines of thirty letters each (spaces included).
const char* kLine = "그날은 비가 내렸다 우리는 오래된 역 앞에서 또 만났다";

struct Screen {
    std::unique_ptr<Window> window = Window::open({"bench", 1280, 720, false, {1280, 720}});
    std::unique_ptr<Director> director = window ? std::make_unique<Director>(*window) : nullptr;
    Node::Ptr scene = Node::create();
    std::shared_ptr<TextSystem> text;

    explicit Screen(bool withText = true) {
        if (withText) text = std::make_shared<TextSystem>();
        if (director) director->runScene(scene);
    }
    void frame() {
        int w = 0, h = 0;
        window->drawableSize(w, h);
        Renderer& r = director->renderer();
        r.beginScreen(w, h, window->designSize(), {0, 0, 0, 1});
        scene->visit(r, Mat4::identity());
        r.flush();
        glFinish();
    }
};

std::vector<Label::Ptr> addLines(Screen& s) {
    std::vector<Label::Ptr> labels;
    for (int i = 0; i < 10; ++i) {
        auto l = Label::create(s.text, kLine, "NanumGothic", 28);
        l->setAnchorPoint({0, 0});
        l->setPosition(20, 20 + 60.0f * i);
        s.scene->addChild(l);
        labels.push_back(l);
    }
    return labels;
}

int glyphCount(const std::vector<Label::Ptr>& labels) {
    int n = 0;
    for (const auto& l : labels) n += static_cast<int>(base::utf8Length(l->string()));
    return n;
}

// Every frame the ten lines get new text: layout, quads and drawing all run.
void BM_LayoutAndDraw300Korean(benchmark::State& state) {
    Screen s;
    if (!s.director) return state.SkipWithError("no GL context");
    auto labels = addLines(s);
    s.frame();
    int flip = 0;
    for (auto _ : state) {
        flip ^= 1;
        for (auto& l : labels) l->setString(flip ? std::string(kLine) + " " : std::string(kLine));
        s.director->renderer().resetStats();
        s.frame();
    }
    state.counters["glyphs"] = glyphCount(labels);
    state.counters["draw_calls"] = s.director->renderer().stats().drawCalls;
}
BENCHMARK(BM_LayoutAndDraw300Korean)->Unit(benchmark::kMillisecond);

// The same lines, unchanged: drawing only.
void BM_Draw300KoreanUnchanged(benchmark::State& state) {
    Screen s;
    if (!s.director) return state.SkipWithError("no GL context");
    auto labels = addLines(s);
    s.frame();
    for (auto _ : state) s.frame();
    state.counters["glyphs"] = glyphCount(labels);
}
BENCHMARK(BM_Draw300KoreanUnchanged)->Unit(benchmark::kMillisecond);

// 300 labels of one letter each, remade every frame, as a text window types them.
void BM_TypeWindow300Letters(benchmark::State& state) {
    Screen s;
    if (!s.director) return state.SkipWithError("no GL context");
    const std::vector<base::DecodedChar> letters = base::decodeUtf8(kLine);
    for (auto _ : state) {
        s.scene->removeAllChildren();
        for (int i = 0; i < 300; ++i) {
            const base::DecodedChar& c = letters[i % letters.size()];
            auto l = Label::create(s.text, std::string(kLine + c.offset, c.length), "NanumGothic", 28);
            l->setPosition(30 + 40.0f * (i % 30), 700 - 60.0f * (i / 30));
            l->enableOutline({0, 0, 0, 255}, 2);
            s.scene->addChild(l);
        }
        s.frame();
    }
}
BENCHMARK(BM_TypeWindow300Letters)->Unit(benchmark::kMillisecond);

// What one drawn line of Korean adds to the resident size (fonts, atlas page, its texture).
void BM_ResidentOneKoreanLine(benchmark::State& state) {
    Screen s(false);
    if (!s.director) return state.SkipWithError("no GL context");
    s.frame();
    const long before = benchmemory::resident().total;
    s.text = std::make_shared<TextSystem>();
    for (auto _ : state) {
        auto l = Label::create(s.text, "그날은 비가 내렸다, 우리는 다시 만났다.", "NanumGothic", 40);
        l->setPosition(640, 100);
        s.scene->addChild(l);
        s.frame();
        benchmark::DoNotOptimize(l.get());
    }
    state.counters["rss_total_MiB"] = benchmemory::mib(benchmemory::resident().total);
    state.counters["rss_added_MiB"] = benchmemory::mib(benchmemory::resident().total - before);
    state.counters["atlas_pages"] = static_cast<double>(s.text->atlas().pages().size());
}
BENCHMARK(BM_ResidentOneKoreanLine)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
