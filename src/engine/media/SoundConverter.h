#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/media/MediaDecoder.h"

struct _SDL_AudioStream;

namespace engine {

// Interleaved 16-bit sound of any rate and channel count converted for an AudioTarget with SDL's
// audio stream. Mono goes to every side at full level.
class SoundConverter {
public:
    explicit SoundConverter(const AudioTarget& target) : target_(target) {}
    ~SoundConverter();
    SoundConverter(const SoundConverter&) = delete;
    SoundConverter& operator=(const SoundConverter&) = delete;

    // Converts pcm (native-endian 16-bit samples at this rate and channel count) and appends what
    // is ready to out. A new input format first flushes what the old one holds. False, with the
    // reason in error, when SDL cannot convert it.
    bool put(const std::vector<std::uint8_t>& pcm, int frequency, int channels, std::vector<std::uint8_t>& out,
             std::string& error);
    // The end of the input: appends everything held. A later put starts afresh.
    void finish(std::vector<std::uint8_t>& out);

private:
    void take(std::vector<std::uint8_t>& out);

    AudioTarget target_;
    _SDL_AudioStream* stream_ = nullptr;
    int frequency_ = 0;
    int channels_ = 0;
    std::int64_t inFrames_ = 0;   // put into the stream since it was made
    std::int64_t outFrames_ = 0;  // taken out of it
};

}  // namespace engine
