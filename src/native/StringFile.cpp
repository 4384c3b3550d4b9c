/*
 * Reads a regular file whole, up to a limit, and passes writes on to the atomic writer. Reads all
 * end up in loadFileAt, which tells a missing file from a refused one; FILE_LoadString reduces
 * both to an empty optional but logs the refusal.
 */
#include "native/StringFile.h"

#include "base/AtomicFile.h"
#include "base/Log.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace native {

namespace {

LoadedFile refused(std::string reason) { return {LoadedFile::Status::Refused, {}, std::move(reason)}; }

// Whole mebibytes are shown as such: 67108864 gives "64 MiB", while 1000 gives "1000 bytes".
std::string sizeText(std::size_t bytes) {
    if (bytes % (std::size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

// Closes the descriptor on every return path. A negative one is accepted and not closed, so the
// result of openat can be wrapped before it is tested.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

LoadedFile overLimit(std::size_t maxBytes) {
    LoadedFile out = refused("larger than " + sizeText(maxBytes));
    out.overLimit = true;
    return out;
}

}  // namespace

// With AT_FDCWD a relative path is resolved against the working directory.
LoadedFile loadFile(const std::string& path, std::size_t maxBytes) { return loadFileAt(AT_FDCWD, path, maxBytes, true); }

LoadedFile loadFileAt(int folder, const std::string& name, std::size_t maxBytes, bool followLinks) {
    // Non-blocking, so that opening a pipe with no writer does not wait for one.
    Fd fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | (followLinks ? 0 : O_NOFOLLOW)));
    if (fd.get() < 0) {
        // ENOTDIR means that a component on the way is not a folder; it counts as missing too,
        // which is the default status of LoadedFile.
        if (errno == ENOENT || errno == ENOTDIR) return {};
        return refused(std::strerror(errno));
    }
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the one read even if the path
    // is replaced meanwhile.
    if (::fstat(fd.get(), &st) != 0) return refused(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) return refused("not a regular file");
    const auto size = static_cast<std::size_t>(st.st_size);
    // Refuses by the reported size before anything is read or reserved.
    if (size > maxBytes) return overLimit(maxBytes);

    std::string out;
    out.reserve(size);
    char buf[65536];
    // Reads to the end of the file rather than for size bytes, because size is only what fstat saw
    // and the file may have changed since.
    for (;;) {
        ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refused(std::strerror(errno));
        }
        if (n == 0) break;
        // The file may grow while it is read.
        if (out.size() + static_cast<std::size_t>(n) > maxBytes) return overLimit(maxBytes);
        out.append(buf, static_cast<size_t>(n));
    }
    return {LoadedFile::Status::Read, std::move(out), {}};
}

std::optional<std::string> FILE_LoadString(const std::string& path, std::size_t maxBytes) {
    LoadedFile file = loadFile(path, maxBytes);
    if (file.status == LoadedFile::Status::Refused)
        base::logf("%s is not read: %s", path.c_str(), file.reason.c_str());
    if (file.status != LoadedFile::Status::Read) return std::nullopt;
    return std::move(file.text);
}

std::optional<std::string> FILE_SaveString(const std::string& path, const std::string& text) {
    return base::writeFileAtomically(path, text);
}

}  // namespace native
