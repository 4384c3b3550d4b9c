#pragma once
#include <string>

#include "engine/FontLibrary.h"
#include "engine/FontResolver.h"

namespace engine::test {

inline std::string nanum(const char* file) { return std::string(kSystemFontFolder) + "/" + file; }

}  // namespace engine::test
