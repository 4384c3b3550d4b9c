#pragma once
// A shared module of our own (a MODULE library built beside the player) that the program loads at
// its first use, so that the libraries it brings are not mapped at start-up. It is loaded once and
// never closed: what it makes may live as long as the process.
#include <mutex>
#include <string>

namespace base {

class LoadableModule {
public:
    // file beside the running program, else buildPath (the module of the build tree the program
    // was built in). Never a path from outside input.
    static std::string besideProgram(const std::string& file, const std::string& buildPath);

    // The module at path, with the one entry point named entry; nothing is loaded until entry().
    LoadableModule(std::string path, std::string entry);
    LoadableModule(const LoadableModule&) = delete;
    LoadableModule& operator=(const LoadableModule&) = delete;

    // The entry point, loading the module at the first call (thread-safe); null when the module
    // cannot be loaded or lacks the entry, with the loader's reason in error().
    template <class Function>
    Function* entry() const {
        return reinterpret_cast<Function*>(load());
    }
    const std::string& error() const { return error_; }

private:
    void* load() const;

    std::string path_;
    std::string entryName_;
    mutable std::once_flag loaded_;
    mutable void* entry_ = nullptr;
    mutable std::string error_;
};

}  // namespace base
