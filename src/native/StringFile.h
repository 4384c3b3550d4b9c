#pragma once
// Whole-file text reads and writes; a write is atomic (base/AtomicFile.h).
#include <optional>
#include <string>

namespace native {

std::optional<std::string> FILE_LoadString(const std::string& path);
// Returns an error message, or nothing on success.
std::optional<std::string> FILE_SaveString(const std::string& path, const std::string& text);

}  // namespace native
