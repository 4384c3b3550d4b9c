#pragma once
// The resource archive "res.vbk": a zip archive whose entries, named by packaged paths, are each
// encrypted with AES-256 under one password (libzip).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace pack {

struct ArchiveEntry {
    std::string name;  // "image/Ymc_/aW1nMg__.jpg"
    std::filesystem::path source;
};

// Writes the archive; an error message naming the archive or the entry (never the password), or
// nothing on success.
std::optional<std::string> writeResourceArchive(const std::filesystem::path& archive,
                                                const std::vector<ArchiveEntry>& entries, const std::string& password);

}  // namespace pack
