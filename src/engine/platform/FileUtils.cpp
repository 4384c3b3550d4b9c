/*
 * Finds, reads, writes and removes files for the engine on top of std::filesystem and POSIX calls.
 * Stored folders pass through asFolder first, so lookups can join folder and name by plain
 * concatenation. A name is resolved with fullPathForFilename, and the path it returns can then go
 * to the static operations, which do not consult the search paths. Failures come back as false, an
 * empty string or nullopt.
 */
#include "engine/platform/FileUtils.h"

#include "base/AtomicFile.h"
#include "base/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace engine {
namespace {

// The error_code overload turns a failed query, such as an unreadable parent folder, into false
// instead of an exception.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

// A writable folder that cannot be created is logged, and the object is still built.
FileUtils::FileUtils(std::string resourceRoot, std::string writableFolder)
    : root_(asFolder(std::move(resourceRoot))), writable_(asFolder(std::move(writableFolder))) {
    if (!isDirectoryExist(writable_))
        createDirectory(writable_);
}

std::string FileUtils::defaultWritableFolder(const std::string& title) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    // With HOME=/home/u and title Demo, the fallback gives /home/u/.local/share/Demo/. If HOME is
    // missing or empty too, the path starts at the current folder.
    if (xdg && xdg[0] == '/') {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::string(home && home[0] ? home : ".") + "/.local/share";
    }
    return asFolder(asFolder(base) + title);
}

std::string FileUtils::asFolder(std::string path) {
    // Appending "/" to an empty path would name the filesystem root, so it becomes the current
    // folder.
    if (path.empty())
        return "./";
    if (path.back() != '/')
        path += '/';
    return path;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    searchPaths_.clear();
    for (const std::string& path : paths)
        addSearchPath(path);
}

// With root /opt/app/, "mods" is stored as /opt/app/mods/ and an empty path as the root itself.
// Existence is not checked here, so a folder may appear later.
void FileUtils::addSearchPath(const std::string& path) {
    searchPaths_.push_back(asFolder(!path.empty() && path[0] == '/' ? path : root_ + path));
}

std::string FileUtils::fullPathForFilename(const std::string& name) const {
    if (name.empty())
        return {};
    // An absolute name is not retried under the search paths when it is missing.
    if (name[0] == '/')
        return isRegularFile(name) ? name : std::string();
    for (const std::string& folder : searchPaths_)
        if (isRegularFile(folder + name))
            return folder + name;
    // The root is a last resort outside searchPaths_, so lookups work even with an empty list.
    if (isRegularFile(root_ + name))
        return root_ + name;
    return {};
}

bool FileUtils::isFileExist(const std::string& name) const { return !fullPathForFilename(name).empty(); }

bool FileUtils::isDirectoryExist(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::optional<std::string> FileUtils::readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // On Linux a folder can be opened as a stream, so the open succeeding is not enough.
    if (!in || !isRegularFile(path)) {
        base::logf("FileUtils: cannot read %s", path.c_str());
        return std::nullopt;
    }
    std::ostringstream content;
    // An empty file sets failbit on content, not on in, so it is returned as an empty string
    // rather than as a failure.
    content << in.rdbuf();
    if (in.bad()) {
        base::logf("FileUtils: error reading %s", path.c_str());
        return std::nullopt;
    }
    return std::move(content).str();
}

bool FileUtils::writeFile(const std::string& path, std::string_view data) {
    if (auto error = base::writeFileAtomically(path, data)) {
        base::logf("FileUtils: %s", error->c_str());
        return false;
    }
    return true;
}

bool FileUtils::createDirectory(const std::string& path) {
    std::error_code ec;
    fs::create_directories(path, ec);
    // A folder that already exists counts as success: create_directories then returns false
    // without setting ec, which is why its result is not used.
    if (ec || !isDirectoryExist(path)) {
        base::logf("FileUtils: cannot create folder %s: %s", path.c_str(),
                     ec ? ec.message().c_str() : "a file is in the way");
        return false;
    }
    return true;
}

bool FileUtils::removeDirectory(const std::string& path) {
    std::error_code ec;
    // remove_all would delete a plain file as well; this check keeps it to folders.
    if (!isDirectoryExist(path))
        return false;
    fs::remove_all(path, ec);
    if (ec) {
        base::logf("FileUtils: cannot remove folder %s: %s", path.c_str(), ec.message().c_str());
        return false;
    }
    return true;
}

bool FileUtils::removeFile(const std::string& path) {
    // unlink refuses folders, so even an empty one stays in place.
    if (::unlink(path.c_str()) != 0) {
        base::logf("FileUtils: cannot remove %s: %s", path.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

}  // namespace engine
