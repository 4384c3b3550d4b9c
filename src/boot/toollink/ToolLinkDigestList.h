#pragma once
// The answer to an "flst": of the (path, digest) pairs the tool sends, the paths whose file in the
// writable folder is missing or has another digest. The files are digested over as many passes as
// their size needs, so that a large folder never holds up a frame.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "boot/toollink/ToolLinkDigest.h"
#include "boot/toollink/ToolLinkFd.h"

namespace boot {

class DigestListCheck {
public:
    enum class Outcome { checking, done };

    // A payload that is not a JSON object is taken as an empty list, with problem() saying so.
    DigestListCheck(std::string root, std::string_view payload);
    ~DigestListCheck();

    Outcome outcome() const { return outcome_; }
    const std::string& problem() const { return problem_; }
    // Why each path that would leave the writable folder was left out of the answer, in the order
    // found; the other paths are answered as usual.
    const std::vector<std::string>& refusedPaths() const { return refused_; }

    // Reads at most budget bytes of files and gives back how many it read.
    size_t step(size_t budget);
    // The needed paths with slashes, each once; complete when done.
    const std::vector<std::string>& needed() const { return needed_; }

private:
    struct Entry {
        std::vector<std::string> components;
        std::string path;
        std::string digest;  // empty when the tool's was not a text: never equal
    };

    void openEntry();

    std::string root_;
    std::vector<Entry> entries_;
    size_t next_ = 0;
    UniqueFd file_;
    std::unique_ptr<FileDigest> digest_;
    std::vector<char> buffer_;
    std::vector<std::string> needed_;
    std::vector<std::string> refused_;
    Outcome outcome_ = Outcome::checking;
    std::string problem_;
};

}  // namespace boot
