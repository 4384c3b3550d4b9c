/*
 * Gives media tests a generated WAV file, a polling wait and a loudness meter for the mixed
 * output. The meter hooks into SDL_mixer: the callback raises a running peak and counts buffers,
 * and the reading side uses waitFor on that count to know when fresh output has been measured.
 */
#include "TestMedia.h"

#include <SDL_mixer.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

namespace testing_support {
namespace {

void put16(std::ofstream& out, std::uint16_t v) { out.put(char(v & 0xff)).put(char(v >> 8)); }
void put32(std::ofstream& out, std::uint32_t v) {
    put16(out, std::uint16_t(v & 0xffff));
    put16(out, std::uint16_t(v >> 16));
}

}  // namespace

void writeToneWav(const std::string& path, double seconds, double amplitude, int hz) {
    const std::uint32_t rate = 44100;
    const auto frames = static_cast<std::uint32_t>(seconds * rate);
    const auto peak = static_cast<std::int16_t>(amplitude * 32767);
    std::ofstream out(path, std::ios::binary);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk and 8 for the
    // data header make 36. For 0.2 s, 8820 frames give 17640 + 36.
    put32(out, 36 + frames * 2);
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, rate);
    put32(out, rate * 2);
    put16(out, 2);
    put16(out, 16);
    out.write("data", 4);
    put32(out, frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Counts half periods: at 441 Hz this is i / 50, so the sign flips every 50 frames.
        bool high = (i * 2 * std::uint64_t(hz) / rate) % 2 == 0;
        put16(out, static_cast<std::uint16_t>(high ? peak : -peak));
    }
}

void useDummyAudioUnlessSet() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
    auto end = std::chrono::steady_clock::now() + deadline;
    while (std::chrono::steady_clock::now() < end) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last check, so a condition met during the final sleep still counts.
    return done();
}

// SDL_mixer keeps the raw pointer until the destructor unhooks it.
OutputMeter::OutputMeter() { Mix_SetPostMix(&OutputMeter::measure, this); }

OutputMeter::~OutputMeter() { Mix_SetPostMix(nullptr, nullptr); }

float OutputMeter::peak() {
    int start = buffers_.load();
    // Two buffers pass first, so sound mixed before the call does not count.
    waitFor([&] { return buffers_.load() >= start + 2; });
    peak_.store(0);
    start = buffers_.load();
    waitFor([&] { return buffers_.load() >= start + 3; });
    return static_cast<float>(peak_.load()) / 32767.0f;
}

void OutputMeter::measure(void* self, std::uint8_t* stream, int bytes) {
    auto* meter = static_cast<OutputMeter*>(self);
    const auto* samples = reinterpret_cast<const std::int16_t*>(stream);
    int loudest = meter->peak_.load();
    for (int i = 0; i < bytes / 2; ++i)
        loudest = std::max(loudest, std::abs(int(samples[i])));
    meter->peak_.store(loudest);
    meter->buffers_.fetch_add(1);
}

}  // namespace testing_support
