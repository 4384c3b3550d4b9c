#pragma once
// The sound decoders the engine has itself, for music in MP3 (libmpg123) and Ogg Vorbis
// (libvorbisfile): sound only, converted for the target with SoundConverter.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/media/MediaDecoder.h"
#include "engine/media/SoundConverter.h"

namespace engine {

// Nothing when libmpg123 or libvorbisfile does not take the file (it then goes to libav).
std::unique_ptr<MediaDecoder> openMp3(const std::string& path, const AudioTarget& target);
std::unique_ptr<MediaDecoder> openVorbis(const std::string& path, const AudioTarget& target);

// What the two have in common: damaged runs are stepped over, a long run of them ends the sound
// with an error.
class SoundFileDecoder : public MediaDecoder {
public:
    int width() const override { return 0; }
    int height() const override { return 0; }
    bool hasAudio() const override { return true; }
    double frameDuration() const override { return 1.0 / 30; }
    Item next(std::uint8_t* rgba, double& seconds, std::vector<std::uint8_t>& samples) override;
    const std::string& error() const override { return error_; }

protected:
    SoundFileDecoder(std::string path, const AudioTarget& target) : path_(std::move(path)), converter_(target) {}

    enum class Read { Samples, End, Damaged, Failed };
    struct Format {
        int frequency = 0;
        int channels = 0;
    };
    // The next run of native-endian 16-bit interleaved samples, replacing pcm's content, with its
    // format; for Damaged and Failed, why.
    virtual Read read(std::vector<std::uint8_t>& pcm, Format& format, std::string& why) = 0;

private:
    Item fail(const std::string& why);

    std::string path_;
    SoundConverter converter_;
    std::vector<std::uint8_t> pcm_;
    std::string error_;
    int damagedInARow_ = 0;
    bool ended_ = false;
};

}  // namespace engine
