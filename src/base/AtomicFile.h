#pragma once
// The one atomic file writer. The data goes to a temporary file in the same folder
// (".<name>.tmp-XXXXXX"), is written, flushed to disk and closed with every step checked, then
// renamed over the target and the folder is flushed, so a file is either the old or the new one.
// Leftover temporary files of an earlier, interrupted write of the same file are removed first.
#include <optional>
#include <string>
#include <string_view>

namespace base {

// The system calls whose failure the writer must report; tests replace them.
struct FileSyncCalls {
    int (*fsync)(int fd);
    int (*close)(int fd);
};
const FileSyncCalls& systemFileSyncCalls();

// Written with mode 0644. Returns an error message naming the file, or nothing on success.
std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view data,
                                               const FileSyncCalls& calls = systemFileSyncCalls());

}  // namespace base
