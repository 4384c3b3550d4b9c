#pragma once
// Whether a file whose path holds `part` (a library, a module) is mapped into this process.
#include <fstream>
#include <string>

namespace testing_support {

inline bool mapped(const std::string& part) {
    std::ifstream maps("/proc/self/maps");
    std::string line;
    while (std::getline(maps, line))
        if (line.find(part) != std::string::npos)
            return true;
    return false;
}

}  // namespace testing_support
