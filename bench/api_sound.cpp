// One frame of a fast typing sound: 160 PlaySound calls of one short file under one id, on a real
// audio engine (the dummy device). Target: under 1 ms a frame on the main thread.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>

#include "api/media/SoundRegistry.h"
#include "api_bench.h"
#include "engine/media/AudioEngine.h"

namespace {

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

}  // namespace

static void BM_TypingSoundFrame160(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    apibench::ApiBench b;
    engine::AudioEngine audio;
    kova::Api api{kova::Platform{*b.director, b.scheduler, b.files, [] { return 1'700'000'000.0; }, nullptr, &audio}};
    engine::FileUtils::createDirectory(b.folder + "/sound");
    writeClick(b.folder + "/sound/hbx_type.wav");
    api.FILES.set("sound/type.wav", "sound/hbx_type.wav");
    kova::SoundRegistry sounds(api);
    for (auto _ : state) {
        for (int i = 0; i < 160; ++i) sounds.PlaySound("KOVA_TYPING", "type.wav", false, 1);
        benchmark::DoNotOptimize(sounds.Sounds.find("KOVA_TYPING")->audioId);
    }
    if (!audio.isOpen() || sounds.Sounds.find("KOVA_TYPING")->audioId < 0) state.SkipWithError("no sound played");
}
BENCHMARK(BM_TypingSoundFrame160)->Unit(benchmark::kMillisecond);
