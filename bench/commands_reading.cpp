// The splitter on a 160-letter Korean line (target: under 20 µs), and 2000 lines of "대화" read
// through the real text window and skipped with the held Ctrl on fixed 1/60 s frames, drawing
// included (target: under 7 s for the 2000).
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <variant>

#include "api/FrameOrder.h"
#include "api/media/SoundRegistry.h"
#include "api/textwindow/Backlog.h"
#include "api/textwindow/Dialog.h"
#include "api/textwindow/DialogConfig.h"
#include "api_bench.h"
#include "commands/Library.h"
#include "commands/reading/TextSplitter.h"
#include "engine/platform/InputDispatcher.h"
#include "vm/Machine.h"

namespace {

// Cycles through ten syllables, so letter 11 is the first one again. Each takes three bytes in
// UTF-8: 160 letters make a 480-byte string.
std::string koreanLine(int letters) {
    const char* syllables[] = {"가", "나", "다", "라", "마", "바", "사", "아", "자", "차"};
    std::string out;
    for (int i = 0; i < letters; ++i) out += syllables[i % 10];
    return out;
}

void BM_SplitKoreanLine(benchmark::State& state) {
    commands::TextSplitter splitter;
    const std::string line = koreanLine(160);
    for (auto _ : state) benchmark::DoNotOptimize(splitter.build_plaintText_To_extendArgu({}, line));
}
BENCHMARK(BM_SplitKoreanLine)->Unit(benchmark::kMicrosecond);

// Members are destroyed in reverse order, so the library goes before the dialog, backlog and
// sounds whose addresses it was given. Keep it declared after them.
struct ReadingBench : apibench::ApiBench {
    vm::Machine vm;
    kova::Backlog backlog{api};
    kova::SoundRegistry sounds{api};
    kova::Dialog dialog{api, backlog, sounds};
    std::unique_ptr<commands::CommandLibrary> library;
    std::map<std::string, std::string> modules;
    // Id of the scheduled frame entry; 0 means the hook has not run and there is nothing to
    // unschedule.
    std::uint64_t entry = 0;

    ReadingBench() {
        director->setFixedStep(true);
        // A director frame reaches the machine through here: the tick runs the scheduler, which
        // runs the entry installed below.
        director->setTick([this](float dt) { scheduler.tick(dt); });
        vm.hooks.print = [](const std::string&) {};
        // Modules come from the map alone, so a text must be stored there before it is opened; an
        // unknown path gives nullopt.
        vm.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            auto it = modules.find(path);
            if (it == modules.end()) return std::nullopt;
            return it->second;
        };
        vm.hooks.installFrameEntry = [this] {
            entry = scheduler.schedule([this](float dt) { vm.frameEntry(dt); }, kova::frame_order::kMachineFrameEntry);
        };
        commands::CommandLibrary::Services s;
        s.dialog = &dialog;
        s.backlog = &backlog;
        s.sounds = &sounds;
        s.SetConfig = [this](const std::string& id, const nlohmann::json& record) {
            auto c = kova::DialogConfig::fromJson(record);
            // fromJson returns a variant; a record that yields another alternative is dropped
            // without a message.
            if (auto* config = std::get_if<kova::DialogConfig>(&c))
                dialog.SetConfig(id, std::make_shared<kova::DialogConfig>(*config));
        };
        s.UseConfig = [this](const std::string& id) { dialog.UseConfig(id); };
        library = std::make_unique<commands::CommandLibrary>(vm, api, std::move(s));
        library->load();
        vm.init();
        library->init();
        dialog.install(vm);
        std::ifstream in(KOVA_LIBDEF_MODULE, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        modules["libdef.hbx"] = text.str();
        vm.OpenHBX("libdef.hbx");
        vm.Awake();
    }
    // The callbacks hold this, so they are taken off here, while the members they use still exist.
    ~ReadingBench() {
        if (entry) scheduler.unschedule(entry);
        director->setTick(nullptr);
        director->runScene(nullptr);
    }
};

void BM_SkipLinesWithHeldCtrl(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    for (auto _ : state) {
        ReadingBench b;
        // Each pass shows one line and adds one to the counter, so with 2000 lines the jump back
        // is taken 1999 times.
        b.modules["read.hbx"] = "#hbc 1\nmacro 읽기\n  label 위\n  call 대화(이름=\"민아\", 내용=\"" + koreanLine(40) +
                                "\")\n  set 줄 = 줄 + 1\n  if 줄 < " + std::to_string(lines) + " else 끝\n  goto 위\n  label 끝\nend\n";
        b.vm.OpenHBX("read.hbx");
        b.api.SkipAllowStatus = true;
        b.vm.call("읽기");
        b.api.input().dispatchKey({engine::KeyCode::Ctrl, true, false});
        int frames = 0;
        // value_or(0) covers the time before the counter holds a number. The cap of ten frames a
        // line, 20000 for 2000 lines, ends a stalled run, which is then reported as an error.
        while (b.vm.vars().get("줄").toNumber().value_or(0) < lines && frames < lines * 10) {
            b.director->frame();
            ++frames;
        }
        state.counters["frames"] = frames;
        if (frames >= lines * 10) state.SkipWithError("the lines did not advance");
    }
}
BENCHMARK(BM_SkipLinesWithHeldCtrl)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
