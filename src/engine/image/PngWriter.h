#pragma once
// A PNG encoder on libdeflate whose compression level the caller chooses, for pictures written while
// the game waits (screenshots). An opaque picture is written without its alpha channel.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/image/Image.h"

namespace engine {

// libdeflate's levels: 0 stores, 1 is the fastest, 12 the smallest.
inline constexpr int kPngFastest = 1;

std::vector<uint8_t> encodePngAtLevel(const Image& image, int level);
// Written by the one atomic file writer; on failure sets error to a printable reason.
bool savePngAtLevel(const Image& image, const std::string& path, int level, std::string& error);

}  // namespace engine
