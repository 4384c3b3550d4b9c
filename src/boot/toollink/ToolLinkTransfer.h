#pragma once
// The payload of a "tran" as it arrives: the folder's length F as 4 decimal bytes, the folder, the
// name's length N as 4 decimal bytes, the name, then size - F - N - 8 bytes of file content.
#include <cstdint>
#include <memory>
#include <string>

#include "boot/toollink/ToolLinkIncomingFile.h"

namespace boot {

class TransferReceiver {
public:
    enum class State {
        lead,       // before the content
        content,    // folder and name known
        done,       // every byte of the payload taken
        malformed,  // error() says why
    };

    TransferReceiver(uint64_t payloadSize, uint64_t maxContent) : size_(payloadSize), maxContent_(maxContent) {}

    // Takes bytes of the payload and gives back how many. Stops right after the lead, so that the
    // caller can open the target before any content; content goes to the sink, or nowhere without one.
    size_t feed(const char* data, size_t size);

    State state() const { return state_; }
    const std::string& error() const { return error_; }
    const std::string& folder() const { return folder_; }
    const std::string& name() const { return name_; }
    uint64_t contentSize() const { return contentSize_; }

    // Where the content goes: the sink (none when the target cannot be written, failure says why)
    // and the path for the log.
    void setSink(std::unique_ptr<IncomingFile> sink) { sink_ = std::move(sink); }
    void setTarget(std::string path, std::string failure) {
        path_ = std::move(path);
        failure_ = std::move(failure);
    }
    std::unique_ptr<IncomingFile> takeSink() { return std::move(sink_); }
    const std::string& path() const { return path_; }
    const std::string& failure() const { return failure_; }

private:
    size_t takeLead(const char* data, size_t size);
    void malformed(std::string why);

    uint64_t size_;
    uint64_t maxContent_;
    State state_ = State::lead;
    int field_ = 0;  // 0 folder length, 1 folder, 2 name length, 3 name
    std::string pending_;
    uint64_t folderLength_ = 0;
    uint64_t nameLength_ = 0;
    std::string folder_;
    std::string name_;
    uint64_t contentSize_ = 0;
    uint64_t contentLeft_ = 0;
    std::unique_ptr<IncomingFile> sink_;
    std::string path_;
    std::string failure_;
    std::string error_;
};

}  // namespace boot
