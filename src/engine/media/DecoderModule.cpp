/*
 * Locates the libav module on disk, loads it on demand and passes file opens to the function it
 * exports. The first open() runs load() under a once flag, which leaves behind either a callable
 * entry point or an error text. A failed load is not tried again, so later opens through the same
 * object report that stored text.
 */
#include "engine/media/DecoderModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace engine {
namespace {

std::string installedPath() {
    // The error_code overloads keep a failed lookup from throwing; it falls through to the build
    // path instead.
    std::error_code failed;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        std::filesystem::path beside = program.parent_path() / kLibavModuleFile;
        if (std::filesystem::is_regular_file(beside, failed))
            return beside.string();
    }
    return KOVA_LIBAV_MODULE_BUILD_PATH;
}

}  // namespace

const DecoderModule& DecoderModule::installed() {
    static const DecoderModule module(installedPath());
    return module;
}

DecoderModule::DecoderModule(std::string path) : path_(std::move(path)) {}

void DecoderModule::load() const {
    // Never closed: decoders made by the module may live as long as the process.
    void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        open_ = reinterpret_cast<LibavOpenFunction*>(dlsym(handle, kLibavOpenSymbol));
    // Covers both a failed dlopen and a missing symbol, since open_ is still null in either case.
    if (!open_) {
        const char* why = dlerror();
        loadError_ = std::string("the decoder module cannot be loaded: ") + (why ? why : path_);
    }
}

LibavOpened DecoderModule::open(const std::string& path, const AudioTarget* audio, bool soundOnly) const {
    std::call_once(loaded_, [this] { load(); });
    LibavOpened opened;
    if (open_)
        open_(path.c_str(), audio, soundOnly, opened);
    else
        opened.error = std::string(soundOnly ? "cannot open sound " : "cannot open video ") + path + ": " + loadError_;
    return opened;
}

}  // namespace engine
