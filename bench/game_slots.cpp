// The slot screens' two costs. A page change of "로드.hbx" between two saved slots: the slot check,
// the old picture's exit effect, the slot's screenshot asked of the decoding worker, the new
// picture's entry effect and the texts, on the main thread (target: under 5 ms of its CPU). A save
// of a screen with a picture, a text window line and some nodes: the screenshot and the atomic
// slot write with its flushes (target: under 50 ms of wall time), and apart the saving thread's
// share on the main thread before the slot writer takes over.
//
// Figures on the shared machine (software GL, busy disk): the save 34-48 ms wall with the fsyncs
// (up to 400 ms while other builds flush the disk), 19 ms under eatmydata; its main-thread share
// 9-13 ms wall, 5-7 ms CPU.
//
// The title binds "이미지수정" to the image handler on a higher layer; here the module's calls go to
// "이미지" itself, the same work.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "commands_bench.h"
#include "engine/Director.h"
#include "engine/gfx/ImageLoader.h"
#include "engine/image/Image.h"

namespace {

double threadCpuUs() { return 1e3 * apibench::threadCpuMs(); }

void picture(commandbench::CommandBench& b, const std::string& name, int w, int h) {
    engine::Image img{w, h, {}};
    img.pixels.assign(static_cast<size_t>(w) * h * 4, 180);
    auto bytes = engine::encodePng(img);
    std::filesystem::path p = std::filesystem::path(b.folder) / name;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    b.api.IMAGES.set("image/" + name, {w, h});
}

std::string loadScreen() {
    std::ifstream in(std::string(KOVA_SOURCE_DIR) + "/game/screens/로드.hbx", std::ios::binary);
    std::string text(std::istreambuf_iterator<char>(in), {});
    for (size_t at = 0; (at = text.find("이미지수정(", at)) != std::string::npos;) text.replace(at, std::string("이미지수정(").size(), "이미지(");
    return text;
}

// Frames for the effects to end, then until the pictures have arrived (2 s at most).
void settle(commandbench::CommandBench& b, int frames) {
    for (int i = 0; i < frames; ++i) b.director->frame();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (b.director->imageLoader().busy() && std::chrono::steady_clock::now() < until) b.director->frame();
}

// A screen worth saving: a full-screen picture, a text window line, and forty small nodes.
void stage(commandbench::CommandBench& b) {
    picture(b, "bg/full.png", 1280, 720);
    picture(b, "bg/small.png", 64, 64);
    std::string body = "macro 무대\n  call 이미지(아이디=\"BG\", 파일명=\"bg/full.png\", 위치=\"화면중앙\")\n";
    for (int i = 0; i < 40; ++i)
        body += "  call 이미지(아이디=\"작은" + std::to_string(i) + "\", 파일명=\"bg/small.png\", 위치=\"" +
                std::to_string(20 + 30 * i) + ",200\", 북마크이동=\"눌림\")\n";
    body += "  call 대화(대사=\"저장하기 전에 보이는 한 줄의 대사입니다.\")\nend\n";
    b.module("stage.hbx", body);
    b.vm.call("무대");
    settle(b, 30);
}

void BM_LoadScreenPageChange(benchmark::State& state) {
    commandbench::CommandBench b;
    for (const char* p : {"saveloadui/blank.png", "saveloadui/background.png", "saveloadui/close.png",
                          "saveloadui/up.png", "saveloadui/down.png", "saveloadui/nosave.png", "saveloadui/warning.png"})
        picture(b, p, 200, 100);
    stage(b);
    b.module("saver.hbx", "macro 두칸\n  call 저장(번호=1, 저장제목=\"본편\")\n  call 저장(번호=2, 저장제목=\"본편\")\nend\n");
    b.vm.call("두칸");
    b.module("로드.hbx", loadScreen().substr(std::string("#hbc 1\n").size()));
    b.vm.call("로드.hbx");
    settle(b, 30);
    double cpu = 0;
    bool down = true;
    for (auto _ : state) {
        const double start = threadCpuUs();
        b.vm.GotoBookmarkNewCall(down ? "down" : "up");
        cpu += threadCpuUs() - start;
        down = !down;
        state.PauseTiming();
        settle(b, 20);  // the screenshot decoded, both effects over
        state.ResumeTiming();
    }
    state.counters["main_thread_cpu_ms_per_page"] = cpu / 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LoadScreenPageChange)->Unit(benchmark::kMillisecond);

void BM_SaveIntoASlot(benchmark::State& state) {
    commandbench::CommandBench b;
    stage(b);
    b.module("saver.hbx", "macro 저장하기\n  call 저장(번호=3, 저장제목=\"본편\")\nend\n");
    apibench::timeSaves(state, *b.director, [&b] { b.vm.call("저장하기"); });
}
BENCHMARK(BM_SaveIntoASlot)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
