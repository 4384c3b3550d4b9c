#pragma once
#include <chrono>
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

}  // namespace testing_support
