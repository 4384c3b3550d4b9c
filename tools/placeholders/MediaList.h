#pragma once
// The list of media files the placeholder maker makes (docs/packaging.md): one file a line,
//   PATH KIND [WxH] [SECONDSs] [#RRGGBB | transparent]
// with PATH relative to the game folder (in double quotes when it holds spaces), KIND one of
// image, sound, music, video, a size for images and videos, a length for sounds, music and
// videos, and "transparent" for a .png picture that shows nothing. A '#' that begins a line, or
// stands alone before a space, begins a comment.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace placeholders {

enum class MediaKind { Image, Sound, Music, Video };

struct MediaEntry {
    std::string path;
    MediaKind kind = MediaKind::Image;
    int width = 0, height = 0;            // images and videos
    double seconds = 0;                   // sounds, music and videos
    std::optional<std::uint32_t> colour;  // 0xRRGGBB; else one made from the path
    bool transparent = false;             // a picture whose every pixel is clear
    int line = 0;
};

// What a line leaves out.
inline constexpr int kDefaultPictureWidth = 256, kDefaultPictureHeight = 256;
inline constexpr int kDefaultVideoWidth = 320, kDefaultVideoHeight = 240;
inline constexpr double kDefaultSoundSeconds = 1, kDefaultMusicSeconds = 10, kDefaultVideoSeconds = 3;
inline constexpr double kMaxSeconds = 3600;

const char* kindName(MediaKind kind);

// Every entry, or the first error as "FILE:LINE: message".
std::variant<std::vector<MediaEntry>, std::string> parseMediaList(std::string_view text, const std::string& file);

}  // namespace placeholders
