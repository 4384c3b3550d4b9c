#pragma once
#include <string>

namespace testing_support {

// Encodes a clip with libav (MPEG-4 video; 16-bit PCM sound when withSound) into path, whose
// extension picks the container. Every frame shows red over its top half and blue below; the sound
// is a square wave of peak 0.5. False when encoding failed.
bool writeTestClip(const std::string& path, int width, int height, int fps, double seconds, bool withSound);

}  // namespace testing_support
