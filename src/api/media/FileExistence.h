#pragma once
// Whether a file exists, asked of the file system at most once per path for the whole run: the first
// answer holds, so a file made after its path was first tested is not seen. The answer keeps where
// the file was found, so that loading it asks nothing again.
#include <functional>
#include <string>

#include "base/StringMap.h"

namespace kova {

class FileExistence {
public:
    // Where the file system finds the path: its full path, or empty when it is not there.
    using Probe = std::function<std::string(const std::string& path)>;
    explicit FileExistence(Probe probe) : probe_(std::move(probe)) {}

    bool operator()(const std::string& path) { return !where(path).empty(); }
    // The full path found at the path's first test; empty when it did not exist.
    const std::string& where(const std::string& path) {
        if (auto it = known_.find(path); it != known_.end()) return it->second;
        return known_.emplace(path, probe_(path)).first->second;
    }
    std::size_t probes() const { return known_.size(); }

private:
    Probe probe_;
    base::StringMap<std::string> known_;
};

}  // namespace kova
