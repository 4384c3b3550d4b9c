#pragma once
// What the libav decoder module exports: one function that opens a file. The module is built with
// the engine and by the same compiler, so C++ types cross the boundary.
#include <memory>
#include <string>

#include "engine/media/MediaDecoder.h"

namespace engine {

struct LibavOpened {
    std::unique_ptr<MediaDecoder> decoder;  // null on failure
    std::string error;                      // why, when decoder is null
    bool soundFailed = false;               // a video whose sound could not be opened plays silent
};

// Opens path for its video (and its sound when audio is given) or, with soundOnly, its sound alone.
using LibavOpenFunction = void(const char* path, const AudioTarget* audio, bool soundOnly, LibavOpened& out);

inline constexpr const char* kLibavModuleFile = "libkova_libav.so";
inline constexpr const char* kLibavOpenSymbol = "kova_libav_open_1";

}  // namespace engine
