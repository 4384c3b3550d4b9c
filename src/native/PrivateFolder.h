#pragma once
// A folder that only this user may enter (mode 0700), under a name no one can guess in advance,
// removed with everything in it when the object goes.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace native {

class PrivateFolder {
public:
    // Made under parent (the system temporary folder when empty); none, with error set, on failure.
    static std::unique_ptr<PrivateFolder> create(std::string_view prefix, const std::string& parent,
                                                 std::string& error);
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    const std::string& path() const { return path_; }

    // A new file (mode 0600) under an unguessable name ending in suffix, holding the bytes; its path,
    // or none with error set (nothing is left behind then). The suffix must be a plain ".ext".
    std::optional<std::string> writeNewFile(std::span<const uint8_t> bytes, std::string_view suffix,
                                            std::string& error);

private:
    explicit PrivateFolder(std::string path) : path_(std::move(path)) {}
    std::string path_;
};

// ".ext" of the last component when the extension is 1 to 8 letters or digits, else "".
std::string plainExtension(std::string_view name);

}  // namespace native
