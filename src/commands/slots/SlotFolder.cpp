#include "commands/slots/SlotFolder.h"

#include "api/SaveStore.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <future>
#include <system_error>
#include <vector>

namespace commands {
namespace {

namespace fs = std::filesystem;

std::string sysError(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

// Flushes the open file to disk and closes it; the descriptor is closed either way.
std::optional<std::string> flushAndClose(int fd, const std::string& path) {
    if (::fsync(fd) != 0) {
        auto err = sysError("cannot flush", path);
        ::close(fd);
        return err;
    }
    if (::close(fd) != 0) return sysError("cannot close", path);
    return std::nullopt;
}

std::optional<std::string> syncPath(const std::string& path, bool folder) {
    const int fd = ::open(path.c_str(), (folder ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) return sysError("cannot open", path);
    return flushAndClose(fd, path);
}

// The file written whole and left open: the flushes come after every file is written, so that
// one journal commit carries them all instead of one commit a file.
std::optional<std::string> writeFile(const std::string& path, const std::string& data, int& fd) {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return sysError("cannot create", path);
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return sysError("cannot write", path);
        done += static_cast<size_t>(n);
    }
    return std::nullopt;
}

// The written files, flushed and closed; the first failure, after every file is closed.
class OpenFiles {
public:
    ~OpenFiles() {
        for (const auto& f : files_) ::close(f.fd);
    }
    void add(int fd, std::string path) { files_.push_back({fd, std::move(path)}); }
    std::optional<std::string> syncAndClose() {
        // Every file's writeback is started first, so that the flushes wait for the disk once
        // rather than once a file. A start that fails leaves the whole work to fsync.
        for (const auto& f : files_) ::sync_file_range(f.fd, 0, 0, SYNC_FILE_RANGE_WRITE);
        std::optional<std::string> first;
        for (const auto& f : files_) {
            auto err = flushAndClose(f.fd, f.path);
            if (!first) first = std::move(err);
        }
        files_.clear();
        return first;
    }

private:
    struct File {
        int fd;
        std::string path;
    };
    std::vector<File> files_;
};

// Hidden entries of "save/" are what interrupted saves left: slot names never begin with ".".
void removeLeftovers(const std::string& save) {
    std::error_code ec;
    for (fs::directory_iterator it(save, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {
            std::error_code ignored;
            fs::remove_all(it->path(), ignored);
        }
    }
}

}  // namespace

SlotName slotName(const vm::Value& number) {
    SlotName out;
    out.name = number.isNil() ? std::string() : number.toText();
    if (out.name.empty()) out.error = "no slot number given";
    else if (out.name.find_first_of(std::string("/\\\0", 3)) != std::string::npos)
        out.error = "the slot number '" + out.name + "' holds a path separator or NUL";
    else if (out.name[0] == '.') out.error = "the slot number '" + out.name + "' begins with '.'";
    return out;
}

std::string saveFolder(const std::string& writable) {
    if (writable.empty() || writable.back() == '/') return writable + "save";
    return writable + "/save";
}

std::string slotFolder(const std::string& writable, const std::string& name) { return saveFolder(writable) + "/" + name; }

std::optional<std::string> writeSlotFolder(const std::string& writable, const std::string& name, const SlotWrite& write,
                                           std::string* replaced) {
    const std::string save = saveFolder(writable);
    const std::string slot = save + "/" + name;
    std::error_code ec;
    fs::create_directories(save, ec);
    if (ec) return "cannot make " + save + ": " + ec.message();
    removeLeftovers(save);

    std::string pattern = save + "/." + name + ".tmp-XXXXXX";
    if (!::mkdtemp(pattern.data())) return sysError("cannot make a folder beside", slot);
    const std::string temp = pattern;
    auto fail = [&](std::string message) -> std::optional<std::string> {
        std::error_code ignored;
        fs::remove_all(temp, ignored);
        return message;
    };

    int written = 0;
    auto stopped = [&] { return write.stopAfter && written >= *write.stopAfter; };
    // The picture is encoded and written beside the records; it counts as the first file.
    std::future<std::optional<std::string>> shot;
    if (write.screenshot && !stopped()) {
        shot = std::async(std::launch::async, write.screenshot, temp + "/screenshot.png");
        ++written;
    }
    auto shotWritten = [&]() -> std::optional<std::string> {
        if (!shot.valid()) return std::nullopt;
        if (auto err = shot.get()) return err;
        return syncPath(temp + "/screenshot.png", false);
    };
    OpenFiles open;
    auto stop = [&] {
        if (shot.valid()) shot.wait();
        return "stopped after " + std::to_string(written) + " files";
    };
    for (const SlotFile& f : write.files) {
        if (stopped()) return stop();
        int fd = -1;
        auto err = writeFile(temp + "/" + f.name, f.data, fd);
        if (fd >= 0) open.add(fd, temp + "/" + f.name);
        if (err) {
            if (shot.valid()) shot.wait();
            return fail(*err);
        }
        ++written;
    }
    if (stopped()) return stop();
    // The records are flushed while the picture is still being encoded.
    if (auto err = open.syncAndClose()) {
        if (shot.valid()) shot.wait();
        return fail(*err);
    }
    if (auto err = shotWritten()) return fail(*err);
    if (auto err = syncPath(temp, true)) return fail(*err);

    bool hadOld = fs::exists(slot, ec);
    if (hadOld) {
        if (::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, slot.c_str(), RENAME_EXCHANGE) != 0) {
            // A file system without the exchange: the old slot steps aside under a hidden name first.
            if (errno != EINVAL && errno != ENOSYS) return fail(sysError("cannot put in place", slot));
            const std::string aside = save + "/." + name + ".old";
            fs::remove_all(aside, ec);
            if (::rename(slot.c_str(), aside.c_str()) != 0) return fail(sysError("cannot move aside", slot));
            if (::rename(temp.c_str(), slot.c_str()) != 0) {
                auto err = sysError("cannot put in place", slot);
                ::rename(aside.c_str(), slot.c_str());
                return fail(err);
            }
            if (auto err = syncPath(save, true)) return err;
            fs::remove_all(aside, ec);
            return std::nullopt;
        }
    } else if (::rename(temp.c_str(), slot.c_str()) != 0) {
        return fail(sysError("cannot put in place", slot));
    }
    if (auto err = syncPath(save, true)) return err;
    // After the exchange the hidden name holds the old slot.
    if (hadOld) {
        if (replaced) *replaced = temp;
        else fs::remove_all(temp, ec);
    }
    return std::nullopt;
}

std::optional<std::string> makeFoldersInside(const std::string& writable, const std::string& relative) {
    const kova::StoreFolder folder(writable, relative, kova::StoreFolder::Missing::Make);
    if (folder.isOpen()) return std::nullopt;
    return folder.error();
}

std::optional<std::string> removeSlotFolder(const std::string& writable, const std::string& name) {
    const std::string save = saveFolder(writable);
    std::error_code ec;
    fs::create_directories(save, ec);
    if (ec) return "cannot make " + save + ": " + ec.message();
    fs::remove_all(save + "/" + name, ec);
    if (ec) return "cannot remove " + save + "/" + name + ": " + ec.message();
    return std::nullopt;
}

}  // namespace commands
