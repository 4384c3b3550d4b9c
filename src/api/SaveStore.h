#pragma once
// Files of the save store ("save/" under the writable folder) read without following a symbolic
// link: a slot may be copied from anywhere, so a link in it must not lead a read out of the store.
// Every folder below the writable one is opened with O_NOFOLLOW | O_DIRECTORY, and every file
// relative to its folder with O_NOFOLLOW; a link, or an entry of the wrong sort, is unreadable.
#include <cstddef>
#include <string>

namespace kova {

struct StoreFile {
    enum class Status { Read, Absent, Unreadable, TooLarge } status = Status::Absent;
    std::string bytes;  // Read only
};

class StoreFolder {
public:
    enum class Missing { Absent, Make };
    // `relative` is a relative path of folder names ("save/3") below `writable`, which is taken as it
    // is (the player's own folder). With Missing::Make the folders on the way that do not exist are
    // made; a link among them is still not gone through.
    StoreFolder(const std::string& writable, const std::string& relative, Missing missing = Missing::Absent);
    ~StoreFolder();
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    // Not open because a folder on the way does not exist (rather than being a link, no folder or
    // unreadable).
    bool absent() const { return absent_; }
    // Why it is not open.
    const std::string& error() const { return error_; }

    // A regular file directly in the folder, whole, when it holds at most `limit` bytes.
    StoreFile read(const std::string& name, std::size_t limit) const;

private:
    int fd_ = -1;
    bool absent_ = false;
    std::string error_;
};

}  // namespace kova
