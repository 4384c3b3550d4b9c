/*
 * Takes a "tran" payload apart as it arrives: folder length, folder, name length, name, then the
 * content, which goes to a sink. The first call of feed() that completes the lead returns before
 * the content, so that the caller can set the sink in between. After that feed() counts the
 * content down to the done state.
 */
#include "boot/toollink/ToolLinkTransfer.h"

#include <algorithm>

#include "boot/toollink/ToolLinkFrame.h"

namespace boot {

void TransferReceiver::malformed(std::string why) {
    state_ = State::malformed;
    error_ = std::move(why);
    sink_.reset();
}

size_t TransferReceiver::takeLead(const char* data, size_t size) {
    size_t used = 0;
    // Runs on the state and not on the bytes left, because an empty folder or name is complete
    // without any. A field cut off by the end of the data stays in pending_ for the next call.
    while (state_ == State::lead) {
        const uint64_t want = field_ == 0 || field_ == 2 ? 4 : field_ == 1 ? folderLength_ : nameLength_;
        size_t take = static_cast<size_t>(std::min<uint64_t>(want - pending_.size(), size - used));
        pending_.append(data + used, take);
        used += take;
        if (pending_.size() < want) return used;
        switch (field_) {
        case 0:
        case 2: {
            auto n = parseFieldNumber(pending_);
            if (!n) {
                malformed(std::string(field_ == 0 ? "folder" : "name") + " length is not a number");
                return used;
            }
            (field_ == 0 ? folderLength_ : nameLength_) = *n;
            // Guards the subtraction below from wrapping. With a size of 20, a folder of 3 and a
            // name of 5, the content is 20 - 3 - 5 - 8 = 4 bytes.
            if (folderLength_ + nameLength_ + 8 > size_) {
                malformed("F + N + 8 > size");
                return used;
            }
            break;
        }
        case 1:
            folder_ = std::move(pending_);
            break;
        case 3:
            name_ = std::move(pending_);
            contentSize_ = contentLeft_ = size_ - folderLength_ - nameLength_ - 8;
            if (contentSize_ > maxContent_) {
                malformed("file of " + std::to_string(contentSize_) + " bytes is too large");
                return used;
            }
            state_ = State::content;
            break;
        }
        pending_.clear();
        ++field_;
    }
    return used;
}

size_t TransferReceiver::feed(const char* data, size_t size) {
    if (state_ == State::lead) return takeLead(data, size);
    if (state_ != State::content) return 0;
    size_t take = static_cast<size_t>(std::min<uint64_t>(contentLeft_, size));
    // Without a sink the content is still counted off, which keeps the connection in step with its
    // frames.
    if (sink_) sink_->write(data, take);
    contentLeft_ -= take;
    if (contentLeft_ == 0) state_ = State::done;
    return take;
}

}  // namespace boot
