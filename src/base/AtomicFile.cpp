/*
 * Replaces a file in one step by way of a temporary neighbour. The path is split into folder and
 * name, leftovers of the same target are cleared, and the data is written, flushed, closed and
 * renamed in that order. The first failure is kept with its errno, and the temporary file is
 * removed before it is reported.
 */
#include "base/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace base {
namespace {

constexpr std::string_view kTempSuffix = ".tmp-";
constexpr std::size_t kTempRandomLength = 6;  // mkstemp's XXXXXX

struct Split {
    std::string folder;
    std::string name;
};

// "a/b" gives "a" and "b", "/b" gives "/" and "b", and a bare "b" gives "." as its folder. A
// trailing slash leaves the name empty, which the writer refuses.
Split splitPath(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

std::string errorText(const char* what, const std::string& path, int error) {
    return std::string(what) + " " + path + ": " + std::strerror(error);
}

bool writeAll(int fd, std::string_view data) {
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        // A write of nothing sets no errno, so one is supplied for the caller's message.
        if (n == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void removeLeftovers(const Split& target) {
    const std::string prefix = "." + target.name + std::string(kTempSuffix);
    DIR* dir = ::opendir(target.folder.c_str());
    if (!dir) return;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        // The exact length keeps files with a longer or shorter ending from being removed.
        if (name.size() == prefix.size() + kTempRandomLength && name.starts_with(prefix))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

}  // namespace

const FileSyncCalls& systemFileSyncCalls() {
    static const FileSyncCalls calls{::fsync, ::close};
    return calls;
}

std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view data,
                                               const FileSyncCalls& calls) {
    const Split target = splitPath(path);
    if (target.name.empty()) return "cannot write " + path + ": not a file name";
    removeLeftovers(target);

    std::string temp = target.folder + "/." + target.name + std::string(kTempSuffix) + "XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return errorText("cannot create a temporary file for", path, errno);

    // mkstemp makes the file private; the player's files are readable by all.
    const char* failed = nullptr;
    if (!writeAll(fd, data)) failed = "cannot write";
    else if (::fchmod(fd, 0644) != 0 || calls.fsync(fd) != 0) failed = "cannot flush";
    // Saved at once because close may overwrite errno. The descriptor is closed after a failure
    // too, but a close error never hides an earlier one.
    int error = errno;
    if (calls.close(fd) != 0 && !failed) {
        failed = "cannot close";
        error = errno;
    }
    if (!failed && ::rename(temp.c_str(), path.c_str()) != 0) {
        failed = "cannot replace";
        error = errno;
    }
    if (failed) {
        ::unlink(temp.c_str());
        return errorText(failed, path, error);
    }

    // The rename itself lasts through a crash only once the folder is flushed. An error from here
    // on is reported although the new file is already in place.
    int folder = ::open(target.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return errorText("cannot open the folder of", path, errno);
    int syncResult = calls.fsync(folder);
    error = errno;
    ::close(folder);
    if (syncResult != 0) return errorText("cannot flush the folder of", path, error);
    return std::nullopt;
}

}  // namespace base
