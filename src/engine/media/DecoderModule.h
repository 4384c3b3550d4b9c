#pragma once
// The libav decoder module (libkova_libav.so): video and the sound formats the engine does not read
// itself. It is loaded at the first file opened through it and kept for the rest of the process,
// so that libav and the many libraries it brings are not loaded at start-up.
#include <memory>
#include <mutex>
#include <string>

#include "engine/media/MediaDecoder.h"
#include "engine/media/libav/LibavEntry.h"

namespace engine {

class DecoderModule {
public:
    // The module beside the running program, else the one of the build tree this was built in.
    static const DecoderModule& installed();

    // The module at path, loaded at the first open.
    explicit DecoderModule(std::string path);
    DecoderModule(const DecoderModule&) = delete;
    DecoderModule& operator=(const DecoderModule&) = delete;

    // As MediaDecoder::open and openSound. A module that cannot be loaded gives nothing, with the
    // loader's reason in error ("cannot open video <path>: ...").
    LibavOpened open(const std::string& path, const AudioTarget* audio, bool soundOnly) const;

private:
    void load() const;

    std::string path_;
    mutable std::once_flag loaded_;
    mutable LibavOpenFunction* open_ = nullptr;
    mutable std::string loadError_;
};

}  // namespace engine
