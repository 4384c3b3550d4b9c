/*
 * Creates a folder with a random name, writes new files into it and deletes the whole tree when
 * the owning object is destroyed. Paths returned by writeNewFile are therefore usable only while
 * that object lives.
 */
#include "native/PrivateFolder.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace native {

std::unique_ptr<PrivateFolder> PrivateFolder::create(std::string_view prefix, const std::string& parent,
                                                     std::string& error) {
    std::error_code ec;
    // Only the lookup of the system folder can set ec; a bad parent given by the caller shows up
    // later, when mkdtemp fails.
    std::filesystem::path base =
        parent.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path(parent);
    if (ec) {
        error = "no temporary folder: " + ec.message();
        return nullptr;
    }
    // mkdtemp makes the folder with mode 0700 under a random name, failing if the name exists.
    std::string pattern = (base / (std::string(prefix) + "XXXXXX")).string();
    // mkdtemp replaces the six X in place, so pattern holds the real path afterwards.
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a private folder in " + base.string() + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<PrivateFolder>(new PrivateFolder(pattern));
}

PrivateFolder::~PrivateFolder() {
    std::error_code ec;
    // The overload with ec reports a failed removal there instead of throwing out of a destructor.
    std::filesystem::remove_all(path_, ec);
}

std::optional<std::string> PrivateFolder::writeNewFile(std::span<const uint8_t> bytes, std::string_view suffix,
                                                       std::string& error) {
    // mkstemps needs the suffix length to find the X before it: ".ogg" gives "/XXXXXX.ogg" and
    // length 4.
    std::string name = path_ + "/XXXXXX" + std::string(suffix);
    // mkstemps opens a new file (O_EXCL, mode 0600) under a random name.
    int fd = ::mkstemps(name.data(), static_cast<int>(suffix.size()));
    if (fd < 0) {
        error = std::string("cannot make a temporary file: ") + std::strerror(errno);
        return std::nullopt;
    }
    const uint8_t* at = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, at, left);
        // A signal arrived before any byte was written, so the same write is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = std::string("cannot write a temporary file: ") + std::strerror(errno);
            ::close(fd);
            ::unlink(name.c_str());
            return std::nullopt;
        }
        // write may take only part: of 100 bytes with 60 taken, the next round starts at byte 60
        // with 40 left.
        at += n;
        left -= static_cast<size_t>(n);
    }
    // close can still report a delayed write error, so the file counts as written only after it
    // succeeds.
    if (::close(fd) != 0) {
        error = std::string("cannot write a temporary file: ") + std::strerror(errno);
        ::unlink(name.c_str());
        return std::nullopt;
    }
    return name;
}

std::string plainExtension(std::string_view name) {
    // Cutting at the last slash first keeps a dot in a folder name out of it: "a.b/voice" gives
    // "", "a.b/voice.ogg" gives ".ogg".
    size_t slash = name.rfind('/');
    std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
    size_t dot = last.rfind('.');
    if (dot == std::string_view::npos) return "";
    std::string_view ext = last.substr(dot + 1);
    if (ext.empty() || ext.size() > 8) return "";
    for (char c : ext)
        if (!std::isalnum(static_cast<unsigned char>(c))) return "";
    return "." + std::string(ext);
}

}  // namespace native
