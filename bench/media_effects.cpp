// The frame that first plays an effect whose file ends in a long damaged tail: a 1 s Ogg effect
// followed by 0, 8, 15 or 64 MiB of random bytes, on a real audio engine (the dummy device). Under
// the cap the tail is not decoded; above it the file is refused unread. Target: under one frame
// (16 ms) either way.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "engine/media/AudioEngine.h"
#include "placeholders/ClipWriter.h"

namespace {

std::string damagedEffect(std::size_t tailBytes) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kova-bench-damaged-" + std::to_string(tailBytes) + ".ogg")).string();
    placeholders::ClipSpec spec;
    spec.sound = true;
    spec.sample = [](std::int64_t n) { return (n / 50) % 2 ? 0.5f : -0.5f; };
    if (placeholders::writeClip(path, spec)) return {};
    std::ofstream out(path, std::ios::binary | std::ios::app);
    std::mt19937 rng(1);
    std::string tail(tailBytes, '\0');
    for (char& c : tail) c = static_cast<char>(rng());
    out << tail;
    return path;
}

// Each play a new file name, so that nothing decoded before is kept.
void BM_PlayDamagedEffect(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    const std::string path = damagedEffect(static_cast<std::size_t>(state.range(0)) << 20);
    if (path.empty()) return state.SkipWithError("no clip written");
    engine::AudioEngine audio;
    int played = 0, copy = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string name = path + "." + std::to_string(copy++) + ".ogg";
        std::filesystem::create_hard_link(path, name);
        state.ResumeTiming();
        const int id = audio.play(name, false, 1);
        state.PauseTiming();
        audio.stop(id);
        played += id >= 0;
        std::filesystem::remove(name);
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.counters["played"] = played;
}

}  // namespace

BENCHMARK(BM_PlayDamagedEffect)->Arg(0)->Arg(8)->Arg(15)->Arg(64)->Unit(benchmark::kMillisecond)->Iterations(5);
