/*
 * Reads Ogg Vorbis through libvorbisfile and hands it on in chunks of 16-bit samples. openVorbis
 * gives the object out only after start has opened the stream; from then on the base class calls
 * read, converts the samples and decides how many damaged chunks to put up with.
 */
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <bit>
#include <cstdio>

#include "engine/media/SoundFileDecoder.h"

namespace engine {
namespace {

constexpr std::size_t kChunkBytes = 16384;

// Read as a stream, never seeking: over a long damaged tail the reader's search for the last page
// from the end grows with the square of the tail's length.
const ov_callbacks kStreamOnly = {
    [](void* data, std::size_t size, std::size_t count, void* file) {
        return std::fread(data, size, count, static_cast<std::FILE*>(file));
    },
    nullptr,
    [](void* file) { return std::fclose(static_cast<std::FILE*>(file)); },
    nullptr,
};

class VorbisDecoder final : public SoundFileDecoder {
public:
    VorbisDecoder(const std::string& path, const AudioTarget& target) : SoundFileDecoder(path, target) {}
    ~VorbisDecoder() override {
        // ov_clear also closes the file through the close callback, so it must run only for a
        // stream that opened.
        if (opened_)
            ov_clear(&file_);
    }

    bool start(const std::string& path) {
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (!file)
            return false;
        if (ov_open_callbacks(file, &file_, nullptr, 0, kStreamOnly) < 0) {
            // After a failed open the file still belongs to the caller, so it is closed here and
            // nowhere else.
            std::fclose(file);
            return false;
        }
        opened_ = true;
        return true;
    }

private:
    Read read(std::vector<std::uint8_t>& pcm, Format& format, std::string& why) override {
        pcm.resize(kChunkBytes);
        int link = 0;
        long n = ov_read(&file_, reinterpret_cast<char*>(pcm.data()), static_cast<int>(pcm.size()),
                         std::endian::native == std::endian::big, 2, 1, &link);
        // Cut to the bytes delivered, often fewer than asked for; the end or an error leaves pcm
        // empty.
        pcm.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        if (n > 0) {
            // Asked after each chunk, as chained streams may change rate or channels from one
            // section to the next; -1 means the current section.
            const vorbis_info* info = ov_info(&file_, -1);
            format = {static_cast<int>(info->rate), info->channels};
            return Read::Samples;
        }
        if (n == 0)
            return Read::End;
        // Reading can go on after these two, so they are reported as damage; other negative codes
        // end the sound.
        if (n == OV_HOLE || n == OV_EBADLINK) {
            why = n == OV_HOLE ? "data missing between pages" : "a damaged stream section";
            return Read::Damaged;
        }
        why = "the stream cannot be read (" + std::to_string(n) + ")";
        return Read::Failed;
    }

    OggVorbis_File file_{};
    bool opened_ = false;
};

}  // namespace

std::unique_ptr<MediaDecoder> openVorbis(const std::string& path, const AudioTarget& target) {
    auto decoder = std::make_unique<VorbisDecoder>(path, target);
    if (!decoder->start(path))
        return nullptr;
    return decoder;
}

}  // namespace engine
