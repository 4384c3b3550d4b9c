/*
 * Finds a shared module and resolves its one entry point on first use, keeping either the pointer
 * or the loader's reason.
 */
#include "base/LoadableModule.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace base {

std::string LoadableModule::besideProgram(const std::string& file, const std::string& buildPath) {
    std::error_code failed;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (!failed) {
        const std::filesystem::path beside = program.parent_path() / file;
        // Any failure here, an unreadable link or no such file, falls through to buildPath.
        if (std::filesystem::is_regular_file(beside, failed))
            return beside.string();
    }
    return buildPath;
}

LoadableModule::LoadableModule(std::string path, std::string entry)
    : path_(std::move(path)), entryName_(std::move(entry)) {}

void* LoadableModule::load() const {
    // The outcome is final: a failed load is not tried again, and later calls return the same
    // null.
    std::call_once(loaded_, [this] {
        void* handle = dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (handle)
            entry_ = dlsym(handle, entryName_.c_str());
        if (!entry_) {
            const char* why = dlerror();
            error_ = why ? why : path_;
        }
    });
    return entry_;
}

}  // namespace base
