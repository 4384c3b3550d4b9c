/*
 * Accepts or refuses a module path by walking its components from left to right.
 */
#include "vm/module/ModulePath.h"

namespace vm {

bool isSafeModulePath(std::string_view path) {
    if (path.empty() || path.find('\\') != std::string_view::npos || path.find('\0') != std::string_view::npos)
        return false;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view part = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // A leading, doubled or trailing slash leaves an empty part: "a/" fails at start 2.
        if (part.empty() || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        start = slash + 1;
    }
}

}  // namespace vm
