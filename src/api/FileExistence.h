#pragma once
// Whether a file exists, asked of the file system at most once per path for the whole run: the first
// answer holds, so a file made after its path was first tested is not seen.
#include <functional>
#include <string>

#include "base/StringMap.h"

namespace kova {

class FileExistence {
public:
    using Probe = std::function<bool(const std::string& path)>;
    explicit FileExistence(Probe probe) : probe_(std::move(probe)) {}

    bool operator()(const std::string& path) {
        if (auto it = known_.find(path); it != known_.end()) return it->second;
        bool found = probe_(path);
        known_.emplace(path, found);
        return found;
    }
    std::size_t probes() const { return known_.size(); }

private:
    Probe probe_;
    base::StringMap<bool> known_;
};

}  // namespace kova
