// "저장" of a story-sized game (20 threads, 2000 variables, 200 nodes, 50 timers, a 1280 x 720
// screen of noise) and its parts: the records made in memory, the screenshot, the atomic folder
// write with its fsyncs, and the same files written without any fsync, whose difference is the
// fsyncs' share. Then the check ("불러오기" reads and checks the whole slot) and the restore.
//
// On the shared 8-core machine (software GL; its disk busy with other builds, so the flushes vary
// two-fold from run to run), before the slot writer thread:
//   whole save 113 ms wall, all on the main thread: records 7 ms, screenshot 33 ms, folder write
//   with its fsyncs 79 ms (4.5 ms without).
// With the writer thread, the records' writeback started for all files before their fsyncs, the
// records flushed while the picture is still encoding and the replaced slot removed after the swap
// (tidying no reader waits for; BM_SlotFolderWriteWithFsyncs still includes that removal):
//   main thread 17.8-19.0 ms wall, 12.6-13.3 ms CPU (records 4.3-6.9 ms; the screen drawn and
//   read 8-10.5 ms wall, 3.4-5.1 ms CPU);
//   whole save 63-67 ms wall with the fsyncs (up to 380 ms while other builds flush the disk),
//   43.5 ms under eatmydata; folder write 53-69 ms with its fsyncs, 8.9 ms under eatmydata.
// The whole save stays over its 50 ms on this disk only by the flushes.
#include <benchmark/benchmark.h>

#include <ctime>
#include <fstream>
#include <random>
#include <sstream>

#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "api/FrameOrder.h"
#include "api/textwindow/DialogConfig.h"
#include "api/nodes/Node.h"
#include "api/media/ScreenShot.h"
#include "api/media/SoundRegistry.h"
#include "api/nodes/Sprite.h"
#include "api_bench.h"
#include "commands/Library.h"
#include "commands/slots/SlotRecords.h"
#include "engine/Director.h"
#include "engine/image/Image.h"
#include "vm/Machine.h"

namespace {

namespace fs = std::filesystem;

struct SaveBench : apibench::ApiBench {
    vm::Machine vm;
    kova::Backlog backlog{api};
    kova::SoundRegistry sounds{api};
    kova::Dialog dialog{api, backlog, sounds};
    std::map<std::string, std::string> modules;
    std::unique_ptr<commands::CommandLibrary> library;

    SaveBench() {
        fs::create_directories(folder + "/writable");
        vm.hooks.print = [](const std::string&) {};
        vm.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            auto it = modules.find(path);
            if (it == modules.end()) return std::nullopt;
            return it->second;
        };
        vm.hooks.installFrameEntry = [this] { scheduler.schedule([this](float dt) { vm.frameEntry(dt); }, kova::frame_order::kMachineFrameEntry); };
        dialog.install(vm);
        api.XVM = &vm;
        commands::CommandLibrary::Services s;
        s.writable = folder + "/writable/";
        s.dialog = &dialog;
        s.backlog = &backlog;
        s.sounds = &sounds;
        s.contentVersion = "bench";
        s.SetConfig = [this](const std::string& id, const nlohmann::json& record) {
            auto c = kova::DialogConfig::fromJson(record);
            if (auto* config = std::get_if<kova::DialogConfig>(&c))
                dialog.SetConfig(id, std::make_shared<kova::DialogConfig>(std::move(*config)));
        };
        s.UseConfig = [this](const std::string& id) { dialog.UseConfig(id); };
        library = std::make_unique<commands::CommandLibrary>(vm, api, s);
        library->load();
        vm.init();
        library->init();
        std::ifstream in(KOVA_LIBDEF_MODULE, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        modules["libdef.hbx"] = text.str();
        vm.OpenHBX("libdef.hbx");
        vm.Awake();
        build();
    }

    commands::CommandContext& ctx() { return library->context(); }

    void module(const std::string& name, const std::string& text) { modules[name] = "#hbc 1\n" + text; }

    // A picture of noise over the whole screen: the PNG encoder's worst case.
    void noiseBackground() {
        engine::Image img{1280, 720, {}};
        img.pixels.resize(1280u * 720u * 4u);
        std::mt19937 random(7);
        for (size_t i = 0; i < img.pixels.size(); ++i) img.pixels[i] = (i % 4 == 3) ? 255 : uint8_t(random());
        const auto png = engine::encodePng(img);
        std::ofstream(folder + "/noise.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
        auto bg = kova::Sprite::create(api, "bg", "noise.png", std::nullopt, true);
        if (bg) {
            bg->setPosition(640.0, 360.0);
            api.AttachDisplay(bg);
        }
    }

    void build() {
        noiseBackground();
        std::string body = "macro 틱\n  set 틱수 = 틱수 + 1\nend\nmacro 잠\n  call 대기(시간=1000)\nend\nbody\n";
        for (int i = 0; i < 2000; ++i) body += "  set 변수" + std::to_string(i) + " = \"값 " + std::to_string(i) + "\"\n";
        for (int i = 0; i < 50; ++i)
            body += "  call 타이머(아이디=\"타이머" + std::to_string(i) + "\", 매크로=\"틱\", 시간=100, 횟수=5)\n";
        body += "end\n";
        module("story.hbx", body);
        vm.call("story.hbx");
        for (int i = 0; i < 20; ++i) vm.call("잠");
        for (int i = 0; i < 199; ++i) {
            auto n = kova::Node::create(api, "노드" + std::to_string(i));
            n->setPosition(double(i), double(i));
            api.AttachDisplay(n, i % 4 == 0 ? std::string() : "bg");
        }
        module("saver.hbx", "body\n  call 저장(번호=1, 저장제목=\"벤치\")\nend\n");
        module("loader.hbx", "body\n  call 불러오기(번호=1)\nend\n");
    }
};

// The whole save: the saving thread's part on the main thread (records, the screen read, the
// hand-over to the slot writer), then the writer's until the slot is in place with its flushes.
void BM_SaveStorySizedGame(benchmark::State& state) {
    SaveBench b;
    apibench::timeSaves(state, b.api.director(), [&b] { b.vm.call("saver.hbx"); });
    state.counters["files"] = double(std::distance(fs::directory_iterator(b.folder + "/writable/save/1"), fs::directory_iterator()));
}
BENCHMARK(BM_SaveStorySizedGame)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SaveRecordsInMemory(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state) benchmark::DoNotOptimize(commands::captureSlot(b.ctx(), vm::Value("벤치")));
}
BENCHMARK(BM_SaveRecordsInMemory)->Unit(benchmark::kMillisecond);

void BM_SaveScreenshot(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state) kova::takeScreenShot(b.api, {}, "shot.png");
}
BENCHMARK(BM_SaveScreenshot)->Unit(benchmark::kMillisecond);

// The screen drawn and read back at the design size: the screenshot's main-thread share.
void BM_SaveScreenRead(benchmark::State& state) {
    SaveBench b;
    for (auto _ : state) benchmark::DoNotOptimize(kova::screenPixels(b.api));
}
BENCHMARK(BM_SaveScreenRead)->Unit(benchmark::kMillisecond);

commands::SlotWrite recordsOnly(SaveBench& b) {
    commands::SlotWrite w;
    w.files = std::get<std::vector<commands::SlotFile>>(commands::captureSlot(b.ctx(), vm::Value("벤치")));
    return w;
}

void BM_SlotFolderWriteWithFsyncs(benchmark::State& state) {
    SaveBench b;
    const commands::SlotWrite w = recordsOnly(b);
    for (auto _ : state)
        if (auto err = commands::writeSlotFolder(b.folder + "/writable/", "2", w)) state.SkipWithError(err->c_str());
}
BENCHMARK(BM_SlotFolderWriteWithFsyncs)->Unit(benchmark::kMillisecond);

// The same files into a fresh folder, then the folder renamed into place: no fsync at all.
void BM_SlotFilesWithoutFsync(benchmark::State& state) {
    SaveBench b;
    const commands::SlotWrite w = recordsOnly(b);
    int round = 0;
    for (auto _ : state) {
        const fs::path tmp = b.folder + "/plain-" + std::to_string(round++);
        fs::create_directories(tmp);
        for (const auto& f : w.files) std::ofstream(tmp / f.name, std::ios::binary) << f.data;
        state.PauseTiming();
        fs::remove_all(tmp);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SlotFilesWithoutFsync)->Unit(benchmark::kMillisecond);

void BM_LoadCheckWholeSlot(benchmark::State& state) {
    SaveBench b;
    b.vm.call("saver.hbx");
    for (auto _ : state) {
        auto read = commands::readSlot(b.ctx(), "1");
        if (auto* err = std::get_if<std::string>(&read)) state.SkipWithError(err->c_str());
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_LoadCheckWholeSlot)->Unit(benchmark::kMillisecond);

// The teardown a load does, then the restore of the read slot: nodes, timers, threads.
void BM_LoadRestore(benchmark::State& state) {
    SaveBench b;
    b.vm.call("saver.hbx");
    for (auto _ : state) {
        state.PauseTiming();
        auto read = commands::readSlot(b.ctx(), "1");
        auto* slot = std::get_if<std::shared_ptr<commands::ReadSlot>>(&read);
        if (!slot) {
            state.SkipWithError(std::get<std::string>(read).c_str());
            break;
        }
        b.vm.init();
        b.api.Clear();
        b.library->init();
        state.ResumeTiming();
        if (auto err = commands::restoreSlot(b.ctx(), **slot)) state.SkipWithError(err->c_str());
    }
}
BENCHMARK(BM_LoadRestore)->Unit(benchmark::kMillisecond);

}  // namespace
