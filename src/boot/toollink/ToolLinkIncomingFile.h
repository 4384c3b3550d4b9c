#pragma once
// A pushed file on its way in. Its content goes to a temporary file beside the target
// (".<name>.tmp-XXXXXX") piece by piece as it arrives, and replaces the target at commit, so the
// target is always either the old file or the whole new one.
#include <memory>
#include <optional>
#include <string>

#include "boot/toollink/ToolLinkFd.h"

namespace boot {

class IncomingFile {
public:
    // In an opened folder; none, with the error, when the temporary file cannot be made.
    static std::unique_ptr<IncomingFile> create(UniqueFd folder, std::string name, std::string& error);
    // Removes the temporary file unless committed.
    ~IncomingFile();
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    // After a failed write the rest is ignored and commit reports the failure.
    void write(const char* data, size_t size);
    // Puts the file in place (a symbolic link there is replaced, not followed). An old regular file
    // is swapped out and given back in `replaced`, already without a name, for the caller to free at
    // its own pace: the file system would otherwise free all its blocks inside this call. The error,
    // or none.
    std::optional<std::string> commit(UniqueFd& replaced);

private:
    IncomingFile(UniqueFd folder, UniqueFd file, std::string name, std::string temp)
        : folder_(std::move(folder)), file_(std::move(file)), name_(std::move(name)), temp_(std::move(temp)) {}

    UniqueFd folder_;
    UniqueFd file_;
    std::string name_;
    std::string temp_;
    std::string error_;
    bool committed_ = false;
};

}  // namespace boot
