#pragma once
// Paths that the tool names inside the writable folder, and opening them there without leaving it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "boot/toollink/ToolLinkFd.h"

namespace boot {

enum class ToolPathKind {
    folder,  // may be empty (the writable folder itself) and may end in a separator
    file,
};

// The components of a relative path from the tool, backslashes counting as slashes. None, with the
// reason, for an absolute path, a drive letter, a NUL byte, or an empty, "." or ".." component.
std::optional<std::vector<std::string>> toolPathComponents(std::string_view path, ToolPathKind kind,
                                                           std::string& reason);

// One component: not empty, not "." or "..", without a separator or a NUL byte.
bool isPlainFileName(std::string_view name);

enum class OpenStatus {
    opened,
    missing,
    symlink,  // a component is a symbolic link: refused, whatever it points at
    failed,
};

struct OpenedInside {
    UniqueFd fd;
    OpenStatus status = OpenStatus::failed;
    int error = 0;  // errno when failed
};

// Walks from root down the components, each a real folder (a symbolic link is never followed, so
// whatever is opened lies inside root); with create, missing folders are made on the way.
OpenedInside openFolderInside(const std::string& root, const std::vector<std::string>& folder, bool create);
// A file for reading, under the same rule for every component and for the file itself.
OpenedInside openFileInside(const std::string& root, const std::vector<std::string>& path);

}  // namespace boot
