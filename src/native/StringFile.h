#pragma once
// Whole-file text reads and writes; a write is atomic (base/AtomicFile.h). Only regular files are
// read, and only up to a size limit, so a path that leads to a device, a pipe or a huge file costs
// nothing.
#include <cstddef>
#include <optional>
#include <string>

namespace native {

// The persistent files, input scripts and modules are far smaller.
inline constexpr std::size_t kMaxLoadedFileBytes = std::size_t{64} << 20;

struct LoadedFile {
    enum class Status { Read, Missing, Refused };
    Status status = Status::Missing;
    std::string text;    // Read: the whole content
    std::string reason;  // Refused: why, printable ("not a regular file", ...)
    bool overLimit = false;  // Refused for its size
};

// Missing: no file at the path (or no folder on the way). Refused: anything else that is not a
// regular file of at most maxBytes read to its end.
LoadedFile loadFile(const std::string& path, std::size_t maxBytes = kMaxLoadedFileBytes);
// The same for `name` relative to the open folder `folder`; a link is refused unless followLinks.
LoadedFile loadFileAt(int folder, const std::string& name, std::size_t maxBytes, bool followLinks);

// The content, or nothing when the file is missing or refused; a refusal is printed, naming the file.
std::optional<std::string> FILE_LoadString(const std::string& path, std::size_t maxBytes = kMaxLoadedFileBytes);
// Returns an error message, or nothing on success.
std::optional<std::string> FILE_SaveString(const std::string& path, const std::string& text);

}  // namespace native
