#pragma once
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

namespace testing_support {

// A mono 16-bit 44.1 kHz WAV of a square wave with the given peak amplitude (0 to 1).
void writeToneWav(const std::string& path, double seconds, double amplitude = 0.5, int hz = 440);

// Selects the dummy audio device unless the environment names one (the ctest registration
// passes only its first environment entry on).
void useDummyAudioUnlessSet();

// Polls until done() holds or the deadline passes; the result of the last poll.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(10));

// Watches the audio device's mixed output (an open mixer is needed): the loudest sample.
class OutputMeter {
public:
    OutputMeter();
    ~OutputMeter();
    OutputMeter(const OutputMeter&) = delete;
    OutputMeter& operator=(const OutputMeter&) = delete;
    // The peak (0 to 1) over a few device buffers mixed after this call.
    float peak();

private:
    static void measure(void* self, std::uint8_t* stream, int bytes);
    std::atomic<int> peak_{0};
    std::atomic<int> buffers_{0};
};

}  // namespace testing_support
