#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwsContext;
struct SwrContext;

namespace engine {

// Where decoded sound goes: interleaved signed 16-bit samples at this rate and channel count.
struct AudioTarget {
    int frequency = 44100;
    int channels = 2;
};

// Reads a video or sound file with libav, one decoded item at a time: video frames as RGBA at the
// stream's size, sound converted for an AudioTarget. Not thread-safe; one thread uses it at a time.
class MediaDecoder {
public:
    enum class Item { Video, Audio, End, Error };

    // Nothing, with the reason in error, when the file has no decodable video stream. Without a
    // target the sound is not decoded.
    static std::unique_ptr<MediaDecoder> open(const std::string& path, const AudioTarget* audio, std::string& error);
    // The sound of a file only (music); nothing, with the reason, when it has no decodable sound.
    static std::unique_ptr<MediaDecoder> openSound(const std::string& path, const AudioTarget& audio,
                                                   std::string& error);
    ~MediaDecoder();
    MediaDecoder(const MediaDecoder&) = delete;
    MediaDecoder& operator=(const MediaDecoder&) = delete;

    int width() const { return width_; }
    int height() const { return height_; }
    bool hasAudio() const { return audio_ != nullptr; }
    // Seconds one frame shows when the stream does not say.
    double frameDuration() const { return frameDuration_; }

    // Decodes until the next item: a video frame written to rgba (width * height * 4 bytes; unused
    // for sound-only files) with
    // its time in seconds from the start, or sound appended to samples. Damaged packets are skipped;
    // Error (with error()) only when decoding cannot go on.
    Item next(std::uint8_t* rgba, double& seconds, std::vector<std::uint8_t>& samples);
    const std::string& error() const { return error_; }

private:
    MediaDecoder() = default;
    bool openFile(const std::string& path, std::string& error);
    bool openVideo(std::string& error);
    bool openAudio(const AudioTarget& target);
    bool receiveVideo(std::uint8_t* rgba, double& seconds);
    bool receiveAudio(std::vector<std::uint8_t>& samples);
    void fail(const std::string& what, int code);

    AVFormatContext* format_ = nullptr;
    AVCodecContext* video_ = nullptr;
    AVCodecContext* audio_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    SwsContext* scaler_ = nullptr;
    SwrContext* resampler_ = nullptr;
    int videoStream_ = -1;
    int audioStream_ = -1;
    int width_ = 0;
    int height_ = 0;
    int audioChannels_ = 0;
    double timeBase_ = 0;
    double startSeconds_ = 0;
    double frameDuration_ = 1.0 / 30;
    double lastSeconds_ = -1;
    bool draining_ = false;
    bool videoEnded_ = false;
    bool audioEnded_ = false;
    int idleWhileDraining_ = 0;
    int damagedInARow_ = 0;
    std::string path_;
    std::string error_;
};

}  // namespace engine
