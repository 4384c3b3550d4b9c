#pragma once
// Files that a push replaced, on their way out. They have no name any more; their blocks are freed
// a slice per pass (by shortening them), because freeing a large file at once holds a pass for tens
// of milliseconds.
#include <cstddef>
#include <vector>

#include "boot/toollink/ToolLinkFd.h"

namespace boot {

class RetiredFiles {
public:
    void add(UniqueFd file);
    // Frees up to `bytes` in all; a file is closed once empty.
    void step(size_t bytes);
    size_t size() const { return files_.size(); }

private:
    std::vector<UniqueFd> files_;
};

}  // namespace boot
