#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class DecoderModule;

// Where decoded sound goes: interleaved signed 16-bit samples at this rate and channel count.
struct AudioTarget {
    int frequency = 44100;
    int channels = 2;
};

// Reads a video or sound file one decoded item at a time: video frames as RGBA at the stream's
// size, sound converted for an AudioTarget. MP3 and Ogg Vorbis sound is read by libmpg123 and
// libvorbisfile; video and every other sound by libav, in a module loaded at its first use
// (DecoderModule). Not thread-safe; one thread uses a decoder at a time.
class MediaDecoder {
public:
    enum class Item { Video, Audio, End, Error };

    // Nothing, with the reason in error, when the file has no decodable video stream. Without a
    // target the sound is not decoded.
    static std::unique_ptr<MediaDecoder> open(const std::string& path, const AudioTarget* audio, std::string& error);
    static std::unique_ptr<MediaDecoder> open(const std::string& path, const AudioTarget* audio, std::string& error,
                                              const DecoderModule& module);
    // The sound of a file only (music); nothing, with the reason, when it has no decodable sound.
    static std::unique_ptr<MediaDecoder> openSound(const std::string& path, const AudioTarget& audio,
                                                   std::string& error);
    static std::unique_ptr<MediaDecoder> openSound(const std::string& path, const AudioTarget& audio,
                                                   std::string& error, const DecoderModule& module);

    // Inline, so that the module's decoders need nothing of the engine.
    virtual ~MediaDecoder() = default;
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    // 0 for sound-only files.
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool hasAudio() const = 0;
    // Seconds one frame shows when the stream does not say.
    virtual double frameDuration() const = 0;

    // Decodes until the next item: a video frame written to rgba (width * height * 4 bytes; unused
    // for sound-only files) with its time in seconds from the start, or sound appended to samples.
    // Damaged data is skipped; Error (with error()) only when decoding cannot go on.
    virtual Item next(std::uint8_t* rgba, double& seconds, std::vector<std::uint8_t>& samples) = 0;
    virtual const std::string& error() const = 0;

protected:
    MediaDecoder() = default;
};

}  // namespace engine
