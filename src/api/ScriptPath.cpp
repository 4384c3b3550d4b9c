/*
 * Checks paths by their text alone, without touching the file system: joinInside asks
 * acceptScriptPath, which logs what isSafeScriptPath rejects, and prefixes the folder only on
 * acceptance.
 */
#include "api/ScriptPath.h"

#include "base/Log.h"

namespace kova {

bool isSafeScriptPath(std::string_view path) {
    if (!path.empty() && path.front() == '/') return false;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        // Whole components are compared: a/../b is refused, a/..b passes.
        if (path.substr(start, end - start) == "..") return false;
        start = end + 1;
    }
    return true;
}

bool acceptScriptPath(std::string_view path, std::string_view what) {
    if (isSafeScriptPath(path)) return true;
    base::logLine(std::string(what) + ": the path \"" + std::string(path) +
                  "\" is refused: file paths are relative and stay inside the game's folders");
    return false;
}

std::optional<std::string> joinInside(const std::string& folder, std::string_view path, std::string_view what) {
    if (!acceptScriptPath(path, what)) return std::nullopt;
    std::string joined = folder;
    // An empty folder gets no slash, which would make the result absolute.
    if (!joined.empty() && joined.back() != '/') joined += '/';
    joined += path;
    return joined;
}

}  // namespace kova
