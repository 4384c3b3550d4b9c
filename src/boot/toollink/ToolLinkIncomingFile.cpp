/*
 * Stores a file by writing it under a temporary name in the target folder and then renaming it
 * into place. create() makes the temporary file, write() appends to it and keeps the first error,
 * and commit() closes it and swaps or renames it. Without a successful commit the destructor
 * removes the temporary name. The calls work from the folder's descriptor, so they stay in that
 * folder even if its path changes meanwhile.
 */
#include "boot/toollink/ToolLinkIncomingFile.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace boot {

namespace {

std::string temporaryName(const std::string& name, std::random_device& random) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    // At most 1 + 200 + 5 + 6 = 212 bytes, below the usual limit of 255.
    std::string t = "." + name.substr(0, 200) + ".tmp-";  // stays within the longest file name
    for (int i = 0; i < 6; ++i) t += kLetters[random() % (sizeof(kLetters) - 1)];
    return t;
}

}  // namespace

std::unique_ptr<IncomingFile> IncomingFile::create(UniqueFd folder, std::string name, std::string& error) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string temp = temporaryName(name, random);
        // O_EXCL fails with EEXIST when the name is taken, even by a symbolic link; only that
        // error leads to another try.
        int fd = ::openat(folder.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0)
            return std::unique_ptr<IncomingFile>(
                new IncomingFile(std::move(folder), UniqueFd(fd), std::move(name), std::move(temp)));
        if (errno != EEXIST) {
            error = std::strerror(errno);
            return nullptr;
        }
    }
    error = "no free temporary name";
    return nullptr;
}

IncomingFile::~IncomingFile() {
    if (!committed_) ::unlinkat(folder_.get(), temp_.c_str(), 0);
}

void IncomingFile::write(const char* data, size_t size) {
    while (error_.empty() && size > 0) {
        ssize_t n = ::write(file_.get(), data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? std::strerror(errno) : "nothing written";
            return;
        }
        // A write may take only part of the data, so the loop goes on with the rest.
        data += n;
        size -= static_cast<size_t>(n);
    }
}

std::optional<std::string> IncomingFile::commit(UniqueFd& replaced) {
    if (!file_) return error_.empty() ? std::string("already committed") : error_;
    // Closed before the rename because close can still report a failed write, which must keep the
    // old file in place.
    if (::close(file_.release()) != 0 && error_.empty()) error_ = std::strerror(errno);
    if (!error_.empty()) return error_;
    struct stat old {};
    bool oldFile = ::fstatat(folder_.get(), name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    if (oldFile && ::renameat2(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str(), RENAME_EXCHANGE) == 0) {
        committed_ = true;
        // After the exchange the temporary name holds the old file. It is opened before the
        // unlink, so that the descriptor keeps its blocks alive until the caller closes it.
        replaced = UniqueFd(::openat(folder_.get(), temp_.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC));
        ::unlinkat(folder_.get(), temp_.c_str(), 0);
        return std::nullopt;
    }
    // No old file, or a file system without exchange: a plain rename replaces the target at once.
    if (::renameat(folder_.get(), temp_.c_str(), folder_.get(), name_.c_str()) != 0) return std::string(std::strerror(errno));
    committed_ = true;
    return std::nullopt;
}

}  // namespace boot
