/*
 * Decodes MP3 files through libmpg123 as 16-bit samples at the file's own rate and channel count.
 * openMp3 creates the handle, gives it to the decoder and calls start(), which must succeed before
 * read() is used. After that, read() hands out one chunk at a time together with the format it is
 * in. A failed open returns null without a reason.
 */
#include <mpg123.h>

#include "engine/media/SoundFileDecoder.h"

namespace engine {
namespace {

constexpr std::size_t kChunkBytes = 16384;

class Mp3Decoder final : public SoundFileDecoder {
public:
    Mp3Decoder(const std::string& path, const AudioTarget& target, mpg123_handle* handle)
        : SoundFileDecoder(path, target), handle_(handle) {}
    // The decoder owns the handle from construction on, so a failed start() releases it here too.
    ~Mp3Decoder() override {
        mpg123_close(handle_);
        mpg123_delete(handle_);
    }

    bool start(const std::string& path) {
        // Every rate as 16-bit samples.
        mpg123_param(handle_, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
        // Clears the accepted formats first, so that only the 16-bit ones added below remain and
        // the output encoding cannot vary.
        mpg123_format_none(handle_);
        const long* rates = nullptr;
        std::size_t count = 0;
        mpg123_rates(&rates, &count);
        for (std::size_t i = 0; i < count; ++i)
            mpg123_format(handle_, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
        // Reading the format here makes the library find a first frame, so a file without one is
        // refused at open.
        if (mpg123_open(handle_, path.c_str()) != MPG123_OK || !readFormat())
            return false;
        // Once the file is known to be MP3, a damaged stretch is searched through to its end.
        mpg123_param(handle_, MPG123_RESYNC_LIMIT, -1, 0);
        return true;
    }

private:
    bool readFormat() {
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(handle_, &rate, &channels, &encoding) != MPG123_OK)
            return false;
        format_ = {static_cast<int>(rate), channels};
        return true;
    }

    Read read(std::vector<std::uint8_t>& pcm, Format& format, std::string& why) override {
        pcm.resize(kChunkBytes);
        std::size_t done = 0;
        int code = mpg123_read(handle_, pcm.data(), pcm.size(), &done);
        // Shrinks the buffer to what was really decoded, which may be nothing.
        pcm.resize(done);
        if (code == MPG123_NEW_FORMAT && !readFormat())
            code = MPG123_ERR;
        format = format_;
        // Decoded bytes come before any end or error code, so sound delivered along with one is
        // not lost. A bare format change also counts as Samples, with pcm empty.
        if (done > 0 || code == MPG123_OK || code == MPG123_NEW_FORMAT)
            return Read::Samples;
        if (code == MPG123_DONE)
            return Read::End;
        why = mpg123_strerror(handle_);
        // A reader error means the file itself cannot be read and is reported as Failed; other
        // errors count as Damaged.
        return mpg123_errcode(handle_) == MPG123_ERR_READER ? Read::Failed : Read::Damaged;
    }

    mpg123_handle* handle_;
    Format format_;
};

}  // namespace

std::unique_ptr<MediaDecoder> openMp3(const std::string& path, const AudioTarget& target) {
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return nullptr;
    auto decoder = std::make_unique<Mp3Decoder>(path, target, handle);
    if (!decoder->start(path))
        return nullptr;
    return decoder;
}

}  // namespace engine
