/*
 * Plays sound effects and streams on SDL_mixer channels. voices_ runs parallel to the mixer's
 * channels, and a negative id marks a free one. Starting a sound sweeps out finished voices, takes
 * a channel, starts the mixer and then fills in the voice; release undoes this for effects and
 * streams alike. Effects are decoded once and shared through Chunks, which counts the voices using
 * each, while a stream overwrites a looping silent chunk with its own samples. Callers hold ids,
 * not channels, so an id whose voice has ended matches nothing.
 */
#include "engine/media/AudioEngine.h"

#include "base/Log.h"
#include "engine/media/EffectFile.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace engine {
namespace {

int mixVolume(float volume) {
    // Adding 0.5 rounds to the nearest of the mixer's steps up to 128: 0.7 gives 89.6, then 90.1,
    // so 90.
    return static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f);
}

// The mixer calls this on its audio thread for each buffer of a stream's channel. fill points at
// the function the voice owns, which must live until the effect is unregistered.
void pullStream(int, void* buffer, int bytes, void* fill) {
    (*static_cast<AudioEngine::StreamFill*>(fill))(static_cast<std::uint8_t*>(buffer), bytes);
}

}  // namespace

struct AudioEngine::Chunks {
    struct Cached {
        Mix_Chunk* chunk = nullptr;
        // Voices now playing the chunk; trim leaves it alone until this is 0.
        int users = 0;
        // The value of plays at the latest start: an order, not a time.
        std::uint64_t lastPlay = 0;
    };
    std::map<std::string, Cached> byPath;
    std::uint64_t plays = 0;
    Mix_Chunk* silent = nullptr;

    // The decoded effect of the path, decoded now when it is not kept; null after printing why.
    Cached* find(const std::string& path) {
        auto it = byPath.find(path);
        if (it != byPath.end())
            return &it->second;
        std::string error;
        const auto bytes = readEffectFile(path, error);
        if (!bytes) {
            base::logf("AudioEngine: cannot play %s: %s\n", path.c_str(), error.c_str());
            return nullptr;
        }
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        // The 1 makes the mixer close rw, on failure too. The chunk holds its own converted
        // samples, so bytes may go when this returns.
        Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
        if (!chunk) {
            base::logf("AudioEngine: cannot play %s: %s\n", path.c_str(), Mix_GetError());
            return nullptr;
        }
        // A map entry stays in place when others are added, so the pointer holds until the entry
        // is erased. The entry starts unused and as the oldest, the first that trim would free, so
        // play counts its user before trimming.
        return &byPath.emplace(path, Cached{chunk, 0, 0}).first->second;
    }

    // Frees unused effects, least recently played first, while more than the kept number are held.
    void trim() {
        while (byPath.size() > static_cast<std::size_t>(kKeptEffects)) {
            auto oldest = byPath.end();
            for (auto it = byPath.begin(); it != byPath.end(); ++it)
                if (it->second.users == 0 && (oldest == byPath.end() || it->second.lastPlay < oldest->second.lastPlay))
                    oldest = it;
            // Everything is in use, so the cache stays over its limit until a release trims it
            // again.
            if (oldest == byPath.end())
                return;
            Mix_FreeChunk(oldest->second.chunk);
            byPath.erase(oldest);
        }
    }

    void freeAll() {
        for (auto& [path, cached] : byPath)
            Mix_FreeChunk(cached.chunk);
        byPath.clear();
    }
};

// When audio cannot start, open_ stays false, and play, playStream and playMusic return -1.
AudioEngine::AudioEngine(int channels) : chunks_(std::make_unique<Chunks>()) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        base::logf("AudioEngine: no audio: %s\n", SDL_GetError());
        return;
    }
    Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3);
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        base::logf("AudioEngine: cannot open the audio device: %s\n", Mix_GetError());
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Uint16 format = 0;
    // The device may have opened with another rate or channel count than requested; playMusic
    // needs the real ones.
    Mix_QuerySpec(&frequency_, &format, &outputChannels_);
    open_ = true;
    // Sized by what the mixer really allocated. At least one channel is asked for, because
    // takeChannel grows by doubling.
    voices_.resize(static_cast<std::size_t>(Mix_AllocateChannels(std::max(channels, 1))));
    // Streams play this on a loop and overwrite it with their own samples.
    silence_.assign(4096, 0);
    // The chunk points at silence_ without copying it, so the buffer must neither move nor go
    // before the chunk is freed.
    chunks_->silent = Mix_QuickLoad_RAW(silence_.data(), static_cast<Uint32>(silence_.size()));
}

// The voices go first, as they use the chunks, and the chunks go before the device is closed. The
// silent chunk is not in the map and is freed by itself.
AudioEngine::~AudioEngine() {
    if (!open_)
        return;
    stopAll();
    chunks_->freeAll();
    Mix_FreeChunk(chunks_->silent);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// With all of 8 channels busy, it allocates 16 and returns channel 8, the first new one. Growing
// voices_ can move its elements, so callers take a Voice reference after this call.
int AudioEngine::takeChannel() {
    for (std::size_t ch = 0; ch < voices_.size(); ++ch)
        if (voices_[ch].id < 0)
            return static_cast<int>(ch);
    int channel = static_cast<int>(voices_.size());
    voices_.resize(static_cast<std::size_t>(Mix_AllocateChannels(channel * 2)));
    return channel;
}

void AudioEngine::stopOldestOneShotBeyondCap(const std::string& path) {
    int count = 0, oldest = -1;
    for (std::size_t ch = 0; ch < voices_.size(); ++ch) {
        const Voice& v = voices_[ch];
        if (v.id < 0 || v.loop || v.chunkPath != path)
            continue;
        ++count;
        // Ids grow with each start, so the smallest belongs to the oldest voice.
        if (oldest < 0 || v.id < voices_[static_cast<std::size_t>(oldest)].id)
            oldest = static_cast<int>(ch);
    }
    // Runs before the new voice starts, so that one brings the count back to the cap at most.
    if (count >= kVoicesPerFile)
        release(oldest);
}

int AudioEngine::play(const std::string& path, bool loop, float volume) {
    if (!open_) {
        base::logf("AudioEngine: cannot play %s: no audio device\n", path.c_str());
        return -1;
    }
    // Frees the channels of ended sounds first, so that they do not count towards the cap.
    sweepFinished();
    if (!loop)
        stopOldestOneShotBeyondCap(path);
    // Looked up after the voices above are released, since a release may trim the cache and free
    // the very entry.
    Chunks::Cached* cached = chunks_->find(path);
    if (!cached)
        return -1;
    int channel = takeChannel();
    Mix_Volume(channel, mixVolume(volume));
    if (Mix_PlayChannel(channel, cached->chunk, loop ? -1 : 0) < 0) {
        base::logf("AudioEngine: cannot play %s: %s\n", path.c_str(), Mix_GetError());
        chunks_->trim();
        return -1;
    }
    ++cached->users;
    cached->lastPlay = ++chunks_->plays;
    Voice& voice = voices_[static_cast<std::size_t>(channel)];
    voice.id = nextId_++;
    voice.chunkPath = path;
    voice.loop = loop;
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
    // The new voice is counted by now, so trimming cannot free the effect it plays.
    chunks_->trim();
    return voice.id;
}

int AudioEngine::playStream(StreamFill fill, float volume) {
    if (!open_ || !fill)
        return -1;
    return startStream(std::move(fill), volume, nullptr);
}

int AudioEngine::playMusic(const std::string& path, bool loop, float volume) {
    if (!open_) {
        base::logf("AudioEngine: cannot play %s: no audio device\n", path.c_str());
        return -1;
    }
    std::string error;
    // Opened in the device's rate and channel count, because its samples go straight into the
    // mixer's buffer.
    auto music = MusicStream::open(path, loop, {frequency_, outputChannels_}, error);
    if (!music) {
        base::logf("AudioEngine: %s\n", error.c_str());
        return -1;
    }
    // The address stays the same when ownership moves into the voice, so the lambda may keep the
    // plain pointer.
    MusicStream* source = music.get();
    return startStream([source](std::uint8_t* out, int bytes) { source->pull(out, bytes); }, volume, std::move(music));
}

int AudioEngine::startStream(StreamFill fill, float volume, std::unique_ptr<MusicStream> music) {
    sweepFinished();
    int channel = takeChannel();
    // On the heap, so that the address the mixer holds does not change when voices_ grows.
    auto stream = std::make_unique<StreamFill>(std::move(fill));
    Mix_Volume(channel, mixVolume(volume));
    // Registered before playing, so that even the first buffer comes from the stream and not from
    // the silence.
    if (Mix_RegisterEffect(channel, pullStream, nullptr, stream.get()) == 0 ||
        Mix_PlayChannel(channel, chunks_->silent, -1) < 0) {
        base::logf("AudioEngine: cannot start a stream: %s\n", Mix_GetError());
        // The mixer must drop its pointer before stream is destroyed on return. The voice was not
        // filled in, so the channel still counts as free.
        Mix_UnregisterAllEffects(channel);
        return -1;
    }
    Voice& voice = voices_[static_cast<std::size_t>(channel)];
    voice.id = nextId_++;
    voice.stream = std::move(stream);
    voice.music = std::move(music);
    voice.volume = std::clamp(volume, 0.0f, 1.0f);
    return voice.id;
}

int AudioEngine::channelOf(int id) {
    // Free voices have negative ids, so a failed play's -1 would otherwise match one of them.
    if (id < 0)
        return -1;
    for (std::size_t ch = 0; ch < voices_.size(); ++ch)
        if (voices_[ch].id == id)
            return static_cast<int>(ch);
    return -1;
}

void AudioEngine::release(int channel) {
    Voice& voice = voices_[static_cast<std::size_t>(channel)];
    // Halting waits for the audio thread, so a stream's fill is no longer running afterwards.
    Mix_HaltChannel(channel);
    Mix_UnregisterAllEffects(channel);
    voice.stream.reset();
    voice.music.reset();
    // Streams have no path and so no cached effect to give back.
    if (!voice.chunkPath.empty()) {
        auto it = chunks_->byPath.find(voice.chunkPath);
        if (it != chunks_->byPath.end() && --it->second.users == 0)
            chunks_->trim();
    }
    // Puts the id back to its free value, which lets takeChannel hand out the channel again.
    voice = Voice{};
}

// An ended one-shot no longer counts as playing, but a stream's silent chunk loops for ever, so
// music is asked itself. A stream from playStream has no music and lasts until it is stopped.
// Paused voices still count as playing and are kept.
void AudioEngine::sweepFinished() {
    for (std::size_t ch = 0; ch < voices_.size(); ++ch)
        if (voices_[ch].id >= 0 && (!Mix_Playing(static_cast<int>(ch)) ||
                                    (voices_[ch].music && voices_[ch].music->finished())))
            release(static_cast<int>(ch));
}

void AudioEngine::stop(int id) {
    int channel = channelOf(id);
    if (channel >= 0)
        release(channel);
}

void AudioEngine::stopAll() {
    for (std::size_t ch = 0; ch < voices_.size(); ++ch)
        if (voices_[ch].id >= 0)
            release(static_cast<int>(ch));
}

void AudioEngine::setVolume(int id, float volume) {
    if (int channel = channelOf(id); channel >= 0) {
        Mix_Volume(channel, mixVolume(volume));
        voices_[static_cast<std::size_t>(channel)].volume = std::clamp(volume, 0.0f, 1.0f);
    }
}

// Gives the clamped value as it was set, not the mixer's rounded step. Nothing is swept here, so a
// finished voice still answers until the next sweep.
std::optional<float> AudioEngine::volume(int id) {
    const int channel = channelOf(id);
    if (channel < 0)
        return std::nullopt;
    return voices_[static_cast<std::size_t>(channel)].volume;
}

void AudioEngine::pause(int id) {
    if (int channel = channelOf(id); channel >= 0)
        Mix_Pause(channel);
}

void AudioEngine::resume(int id) {
    if (int channel = channelOf(id); channel >= 0)
        Mix_Resume(channel);
}

AudioState AudioEngine::state(int id) {
    // Swept first, so that a sound that has just ended is reported as Unknown and not as Playing.
    sweepFinished();
    int channel = channelOf(id);
    if (channel < 0)
        return AudioState::Unknown;
    return Mix_Paused(channel) ? AudioState::Paused : AudioState::Playing;
}

}  // namespace engine
