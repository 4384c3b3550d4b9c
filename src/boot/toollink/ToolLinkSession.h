#pragma once
// What the bytes of one connection mean: frames, carried out in order as soon as each is complete.
// Never waits: bytes that cannot be taken yet (a digest check or a reply is under way) are kept.
#include <cstdint>
#include <memory>
#include <string>

#include "boot/toollink/ToolLinkConfig.h"
#include "boot/toollink/ToolLinkDigestList.h"
#include "boot/toollink/ToolLinkFrame.h"
#include "boot/toollink/ToolLinkLog.h"
#include "boot/toollink/ToolLinkOrders.h"
#include "boot/toollink/ToolLinkTransfer.h"

namespace boot {

class Session {
public:
    Session(Orders& orders, const LinkLog& log, const ToolLinkLimits& limits)
        : orders_(orders), log_(log), limits_(limits) {}

    // Bytes from the peer.
    void receive(const char* data, size_t size);
    // Goes on with a digest check (within the budget, which it lowers) and then with kept bytes.
    void carryOn(size_t& digestBudget);
    // The peer has closed its side.
    void endOfStream();
    // A receive or send failed, or the peer went quiet inside a frame: the two lines, then closed.
    void fail(const std::string& reason);

    bool closed() const { return closed_; }
    // Takes bytes now: open, no check running, every reply sent.
    bool wantsInput() const { return !closed_ && !check_ && output_.empty(); }
    // Checking digests: the peer is not the one to act.
    bool checking() const { return !closed_ && check_; }
    // Inside a frame, or a reply not yet taken: the idle time-out applies (else the quiet one).
    bool waitingOnPeer() const { return !closed_ && !check_ && (inFrame() || !output_.empty()); }

    bool hasKeptBytes() const { return !kept_.empty(); }
    // Bytes to send, and how many went.
    const std::string& output() const { return output_; }
    void sent(size_t bytes) { output_.erase(0, bytes); }

private:
    enum class Phase { header, buffered, discarded, transfer };

    bool inFrame() const { return phase_ != Phase::header || !frame_.empty() || !kept_.empty(); }
    void take(const char* data, size_t size);
    size_t step(const char* data, size_t size);
    size_t stepTransfer(const char* data, size_t size);
    void headerComplete();
    void payloadComplete();
    void discardComplete();
    void startCheck(std::unique_ptr<DigestListCheck> check);
    void outcome(const OrderOutcome& o);
    void orderLines();
    void reply(const Reply& r);
    void refuse(const std::string& line);
    void nextFrame();

    Orders& orders_;
    const LinkLog& log_;
    const ToolLinkLimits& limits_;
    Phase phase_ = Phase::header;
    std::string frame_;  // header bytes, then a buffered payload
    FrameHeader header_;
    uint64_t remaining_ = 0;
    std::unique_ptr<TransferReceiver> transfer_;
    std::unique_ptr<DigestListCheck> check_;
    std::string kept_;
    std::string output_;
    bool closed_ = false;
};

}  // namespace boot
