#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/media/MusicStream.h"

namespace engine {

enum class AudioState : int { Unknown = -1, Playing = 1, Paused = 2 };

// Effects, music and pulled sample streams on SDL2_mixer, each on a mixing channel of its own, so
// any number play at once. Every play returns an id that is never handed out again, or -1 after
// printing why it failed; every operation takes any id. Finished or stopped ids are Unknown. Only
// one engine exists at a time (the mixer is process-wide); main thread only.
//
// Decoded effects stay in memory while they play and afterwards among the kKeptEffects most
// recently played files, so a short sound played again and again is decoded once (a file changed
// on disk meanwhile plays as it was). At most kVoicesPerFile one-shot plays of one file sound at
// once: a further one stops the oldest. Loops are never stopped for it.
class AudioEngine {
public:
    static constexpr int kKeptEffects = 16;
    static constexpr int kVoicesPerFile = 8;

    // Fills `bytes` bytes of interleaved signed 16-bit native-endian samples at frequency() with
    // outputChannels() channels. Called on the audio thread.
    using StreamFill = std::function<void(std::uint8_t* out, int bytes)>;

    // Opens the audio device with the given number of mixing channels (more are added as needed);
    // without a device every play fails.
    explicit AudioEngine(int channels = 32);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    bool isOpen() const { return open_; }
    int frequency() const { return frequency_; }
    int outputChannels() const { return outputChannels_; }

    // An effect, decoded whole into memory (WAV, OGG, MP3); volume 0 to 1. Files above
    // kMaxEffectFileBytes are refused before they are read (EffectFile.h).
    int play(const std::string& path, bool loop, float volume);
    // Music, decoded a little ahead while it plays (OGG, MP3, WAV and what else libav reads).
    int playMusic(const std::string& path, bool loop, float volume);
    // Samples from fill until stopped. fill must stay callable until stop returns.
    int playStream(StreamFill fill, float volume);

    void stop(int id);
    void stopAll();
    void setVolume(int id, float volume);
    // The volume last given to the id (0 to 1); none for an id it does not know.
    std::optional<float> volume(int id);
    void pause(int id);
    void resume(int id);
    AudioState state(int id);

private:
    // The mixer's decoded effects by path, and the silence that streams play over.
    struct Chunks;
    struct Voice {
        int id = -1;
        std::string chunkPath;                // effects
        bool loop = false;
        float volume = 1;
        std::unique_ptr<StreamFill> stream;   // streams and music
        std::unique_ptr<MusicStream> music;
    };

    int takeChannel();
    void stopOldestOneShotBeyondCap(const std::string& path);
    int startStream(StreamFill fill, float volume, std::unique_ptr<MusicStream> music);
    int channelOf(int id);
    void release(int channel);
    void sweepFinished();

    bool open_ = false;
    int frequency_ = 0;
    int outputChannels_ = 0;
    int nextId_ = 0;
    std::vector<Voice> voices_;  // by mixer channel
    std::unique_ptr<Chunks> chunks_;
    std::vector<std::uint8_t> silence_;
};

}  // namespace engine
