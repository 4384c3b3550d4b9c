#include "engine/media/MediaDecoder.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/Log.h"
#include "engine/media/DecoderModule.h"
#include "engine/media/SoundFileDecoder.h"

namespace engine {
namespace {

enum class SoundKind { Ogg, Mp3, Other };

// An MPEG audio frame header: the sync bits, and no reserved version, layer, bit rate or sample
// rate (AAC's ADTS header has the same sync with layer 0).
bool mpegAudioFrame(const unsigned char* h) {
    return h[0] == 0xff && (h[1] & 0xe0) == 0xe0 && ((h[1] >> 3) & 3) != 1 && ((h[1] >> 1) & 3) != 0 &&
           (h[2] >> 4) != 15 && ((h[2] >> 2) & 3) != 3;
}

// By the file's first bytes: an Ogg page, or an ID3 tag or MPEG audio frame.
SoundKind soundKind(const unsigned char* head, std::size_t length) {
    if (length >= 4 && std::memcmp(head, "OggS", 4) == 0)
        return SoundKind::Ogg;
    if ((length >= 3 && std::memcmp(head, "ID3", 3) == 0) || (length >= 4 && mpegAudioFrame(head)))
        return SoundKind::Mp3;
    return SoundKind::Other;
}

}  // namespace

std::unique_ptr<MediaDecoder> MediaDecoder::open(const std::string& path, const AudioTarget* audio,
                                                 std::string& error) {
    return open(path, audio, error, DecoderModule::installed());
}

std::unique_ptr<MediaDecoder> MediaDecoder::open(const std::string& path, const AudioTarget* audio, std::string& error,
                                                 const DecoderModule& module) {
    LibavOpened opened = module.open(path, audio, false);
    if (!opened.decoder) {
        error = opened.error;
        return nullptr;
    }
    if (opened.soundFailed)
        base::logf("MediaDecoder: %s: playing without sound\n", path.c_str());
    return std::move(opened.decoder);
}

std::unique_ptr<MediaDecoder> MediaDecoder::openSound(const std::string& path, const AudioTarget& audio,
                                                      std::string& error) {
    return openSound(path, audio, error, DecoderModule::installed());
}

std::unique_ptr<MediaDecoder> MediaDecoder::openSound(const std::string& path, const AudioTarget& audio,
                                                      std::string& error, const DecoderModule& module) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "cannot open sound " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    unsigned char head[4] = {};
    std::size_t length = std::fread(head, 1, sizeof head, file);
    std::fclose(file);
    // A file the two sound libraries do not take goes to libav.
    std::unique_ptr<MediaDecoder> decoder;
    switch (soundKind(head, length)) {
    case SoundKind::Ogg: decoder = openVorbis(path, audio); break;
    case SoundKind::Mp3: decoder = openMp3(path, audio); break;
    case SoundKind::Other: break;
    }
    if (decoder)
        return decoder;
    LibavOpened opened = module.open(path, &audio, true);
    if (!opened.decoder)
        error = opened.error;
    return std::move(opened.decoder);
}

}  // namespace engine
