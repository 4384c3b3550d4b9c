#pragma once
// File paths that scripts (and saved records) give for pictures, fonts and videos. They name files
// below the package or the writable folder, so they are relative and never climb out.
#include <optional>
#include <string>
#include <string_view>

namespace kova {

// Relative and without a ".." component.
bool isSafeScriptPath(std::string_view path);

// isSafeScriptPath; when the path is unsafe, prints that `what` refused it. Ask it before any file.
bool acceptScriptPath(std::string_view path, std::string_view what);

// folder + path for a safe path (so the file lies inside the folder); none, printed, otherwise.
std::optional<std::string> joinInside(const std::string& folder, std::string_view path, std::string_view what);

}  // namespace kova
