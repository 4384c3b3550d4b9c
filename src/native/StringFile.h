#pragma once
// Whole-file text reads and writes. A write goes to a temporary file in the same folder,
// is flushed to disk and renamed over the old file, so a file is never half-written.
#include <optional>
#include <string>

namespace native {

std::optional<std::string> FILE_LoadString(const std::string& path);
// Returns an error message, or nothing on success.
std::optional<std::string> FILE_SaveString(const std::string& path, const std::string& text);

}  // namespace native
