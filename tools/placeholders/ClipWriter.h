#pragma once
// Writes video and sound files with libav: the placeholder maker's clips and the tests' clips.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

struct AVFrame;

namespace placeholders {

struct ClipSpec {
    int width = 0, height = 0;  // 0: sound only
    int fps = 30;
    double seconds = 1;         // int(seconds * fps) frames; sound to the end of the last one
    bool sound = false;         // mono, 44.1 kHz
    // Paints frame `index` into a writable YUV 4:2:0 frame of the clip's size; false stops the clip.
    std::function<bool(AVFrame& frame, int index)> paint;
    // Sample n of the sound, from -1 to 1.
    std::function<float(std::int64_t n)> sample;
};

inline constexpr int kClipSampleRate = 44100;

// Encodes the clip into path, whose extension picks the container: MPEG-4 part 2 video where the
// container holds it, else the container's own video codec; 16-bit PCM sound where the container
// holds it, else its own sound codec (Vorbis in ".ogg", MP3 in ".mp3", AAC in ".mp4"). An error
// message naming the file, or nothing on success.
std::optional<std::string> writeClip(const std::string& path, const ClipSpec& spec);

// Converts a picture (8-bit RGBA, top row first, the frame's size) into a YUV 4:2:0 frame.
bool copyRgbaToFrame(const std::uint8_t* rgba, AVFrame& frame);

}  // namespace placeholders
