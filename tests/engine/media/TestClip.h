#pragma once
#include <string>

namespace testing_support {

// Encodes a clip with libav into path, whose extension picks the container: MPEG-4 video, every
// frame red over its top half and blue below; with sound, a mono square wave of peak 0.5 (Vorbis
// in ".ogg", 16-bit PCM elsewhere). A width of 0 gives sound only. False when encoding failed.
bool writeTestClip(const std::string& path, int width, int height, int fps, double seconds, bool withSound);

}  // namespace testing_support
