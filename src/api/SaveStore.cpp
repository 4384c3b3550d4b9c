/*
 * Opens a folder one path component at a time, so that no link below the writable folder is
 * followed, and reads files relative to the descriptor it ends with. The constructor sets fd_ only
 * after the last component has opened; on an earlier failure error_ holds the reason. read() then
 * works from fd_ and maps the loader's result to a StoreFile status.
 */
#include "api/SaveStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "native/StringFile.h"

namespace kova {
namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

}  // namespace

StoreFolder::StoreFolder(const std::string& writable, const std::string& relative, Missing missing) {
    int fd = ::open(writable.empty() ? "." : writable.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        absent_ = errno == ENOENT;
        error_ = writable + ": " + std::strerror(errno);
        return;
    }
    std::string done;
    size_t from = 0;
    while (from < relative.size()) {
        size_t end = relative.find('/', from);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(from, end - from);
        from = end + 1;
        // Doubled or trailing slashes make empty parts: save//3/ walks as save, then 3.
        if (part.empty()) continue;
        done += done.empty() ? part : "/" + part;
        // EEXIST is no failure, because openat below decides whether the existing entry is a
        // folder.
        if (missing == Missing::Make && ::mkdirat(fd, part.c_str(), 0755) != 0 && errno != EEXIST) {
            error_ = "cannot make " + done + ": " + std::strerror(errno);
            ::close(fd);
            return;
        }
        const int next = ::openat(fd, part.c_str(), kFolderFlags);
        // Kept before fstatat and close can overwrite errno.
        const int err = errno;
        struct stat st {};
        // The error from openat need not say that a link was the cause, so the entry itself is
        // examined for the message.
        const bool link = next < 0 && ::fstatat(fd, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
        ::close(fd);
        if (next < 0) {
            absent_ = err == ENOENT;
            error_ = done + ": " + (link ? std::string("a link") : std::string(std::strerror(err)));
            return;
        }
        fd = next;
    }
    fd_ = fd;
}

StoreFolder::~StoreFolder() {
    if (fd_ >= 0) ::close(fd_);
}

StoreFile StoreFolder::read(const std::string& name, std::size_t limit) const {
    StoreFile out;
    // Only a bare name is accepted, since O_NOFOLLOW guards just the last component of a path.
    if (fd_ < 0 || name.empty() || name.find('/') != std::string::npos) {
        out.status = StoreFile::Status::Unreadable;
        return out;
    }
    native::LoadedFile file = native::loadFileAt(fd_, name, limit, false);
    switch (file.status) {
        case native::LoadedFile::Status::Read:
            out.status = StoreFile::Status::Read;
            out.bytes = std::move(file.text);
            break;
        case native::LoadedFile::Status::Missing: out.status = StoreFile::Status::Absent; break;
        case native::LoadedFile::Status::Refused:
            out.status = file.overLimit ? StoreFile::Status::TooLarge : StoreFile::Status::Unreadable;
            break;
    }
    return out;
}

}  // namespace kova
