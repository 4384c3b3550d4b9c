#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>

#include "engine/media/MediaDecoder.h"
#include "engine/media/SoundQueue.h"

namespace engine {

// A sound file decoded on a worker thread, a little ahead of the audio thread that pulls it, so
// that long music is never held whole in memory. A looping stream starts again at the file's end.
class MusicStream {
public:
    // Nothing, with the reason in error, when the file has no decodable sound.
    static std::unique_ptr<MusicStream> open(const std::string& path, bool loop, const AudioTarget& target,
                                             std::string& error);
    ~MusicStream();
    MusicStream(const MusicStream&) = delete;
    MusicStream& operator=(const MusicStream&) = delete;

    // Audio thread.
    void pull(std::uint8_t* out, int bytes) { queue_.pull(out, static_cast<std::size_t>(bytes)); }
    // Everything decoded has been pulled and no more will come.
    bool finished() { return decodedAll_.load() && queue_.empty(); }

private:
    MusicStream(std::string path, bool loop, const AudioTarget& target, std::unique_ptr<MediaDecoder> decoder);
    void decodeLoop();

    std::string path_;
    bool loop_;
    AudioTarget target_;
    std::unique_ptr<MediaDecoder> decoder_;
    SoundQueue queue_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> decodedAll_{false};
    std::thread worker_;
};

}  // namespace engine
