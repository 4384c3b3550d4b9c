#include "engine/media/DecoderModule.h"

namespace engine {

const DecoderModule& DecoderModule::installed() {
    static const DecoderModule module(
        base::LoadableModule::besideProgram(kLibavModuleFile, KOVA_LIBAV_MODULE_BUILD_PATH));
    return module;
}

DecoderModule::DecoderModule(std::string path) : module_(std::move(path), kLibavOpenSymbol) {}

LibavOpened DecoderModule::open(const std::string& path, const AudioTarget* audio, bool soundOnly) const {
    LibavOpened opened;
    if (auto* open = module_.entry<LibavOpenFunction>())
        open(path.c_str(), audio, soundOnly, opened);
    else
        opened.error = std::string(soundOnly ? "cannot open sound " : "cannot open video ") + path +
                       ": the decoder module cannot be loaded: " + module_.error();
    return opened;
}

}  // namespace engine
