/*
 * Converts runs of 16-bit sound to one target rate and channel count through an SDL stream that is
 * built for the current input format and replaced when that format changes. put feeds the stream
 * and take moves what is ready to the caller's buffer; finish pushes out the remainder and frees
 * the stream. Frame counts on both sides of the stream let finish cut its output to the length the
 * input calls for.
 */
#include "engine/media/SoundConverter.h"

#include <SDL.h>

#include <algorithm>

namespace engine {

SoundConverter::~SoundConverter() { SDL_FreeAudioStream(stream_); }

bool SoundConverter::put(const std::vector<std::uint8_t>& pcm, int frequency, int channels,
                         std::vector<std::uint8_t>& out, std::string& error) {
    if (!stream_ || frequency != frequency_ || channels != channels_) {
        // Has to run before the fields below change, because it computes with the old format's
        // rate and channels.
        finish(out);
        stream_ = SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(channels), frequency, AUDIO_S16SYS,
                                     static_cast<Uint8>(target_.channels), target_.frequency);
        frequency_ = stream_ ? frequency : 0;
        channels_ = stream_ ? channels : 0;
        inFrames_ = outFrames_ = 0;
        if (!stream_) {
            error = "cannot convert sound of " + std::to_string(channels) + " channels at " +
                    std::to_string(frequency) + " Hz: " + SDL_GetError();
            return false;
        }
    }
    if (!pcm.empty() && SDL_AudioStreamPut(stream_, pcm.data(), static_cast<int>(pcm.size())) != 0) {
        error = std::string("cannot convert sound: ") + SDL_GetError();
        return false;
    }
    inFrames_ += static_cast<std::int64_t>(pcm.size()) / (channels * 2);
    take(out);
    return true;
}

void SoundConverter::finish(std::vector<std::uint8_t>& out) {
    if (!stream_)
        return;
    // SDL's flush keeps back the last few milliseconds of resampled sound: silence pushes them out,
    // and what comes beyond the input's length is cut.
    std::vector<std::uint8_t> silence(static_cast<std::size_t>(frequency_ / 10) * channels_ * 2);
    SDL_AudioStreamPut(stream_, silence.data(), static_cast<int>(silence.size()));
    SDL_AudioStreamFlush(stream_);
    const std::size_t had = out.size();
    take(out);
    // Rounded to the nearest frame: 1000 frames at 44100 Hz for a 48000 Hz target give (48000000 +
    // 22050) / 44100 = 1088.
    const std::int64_t length = (inFrames_ * target_.frequency + frequency_ / 2) / frequency_;
    // The cut is limited to what this call appended, so sound already in out stays whole.
    const std::int64_t extra = std::min<std::int64_t>(outFrames_ - length, static_cast<std::int64_t>(out.size() - had) / (target_.channels * 2));
    if (extra > 0) {
        out.resize(out.size() - static_cast<std::size_t>(extra) * target_.channels * 2);
        outFrames_ -= extra;
    }
    SDL_FreeAudioStream(stream_);
    stream_ = nullptr;
}

void SoundConverter::take(std::vector<std::uint8_t>& out) {
    const int frameBytes = target_.channels * 2;
    int ready = SDL_AudioStreamAvailable(stream_) / frameBytes * frameBytes;
    if (ready <= 0)
        return;
    std::size_t at = out.size();
    out.resize(at + static_cast<std::size_t>(ready));
    int got = SDL_AudioStreamGet(stream_, out.data() + at, ready);
    out.resize(at + static_cast<std::size_t>(got > 0 ? got : 0));
    outFrames_ += (got > 0 ? got : 0) / frameBytes;
}

}  // namespace engine
