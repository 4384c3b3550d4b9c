/*
 * Builds the full path of a font file inside the system font folder.
 */
#pragma once
#include <string>

#include "engine/text/FontLibrary.h"
#include "engine/text/FontResolver.h"

namespace engine::test {

inline std::string nanum(const char* file) { return std::string(kSystemFontFolder) + "/" + file; }

}  // namespace engine::test
