#pragma once
// The player's announcement on the local network: one UDP datagram holding the platform tag, sent
// to the broadcast address whenever the link's clock has gone on by the interval since the last one.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>

#include "boot/toollink/ToolLinkFd.h"

namespace boot {

// "WIN", "MAC", "AND", "IPH" or "UNK", by the platform this is built for.
std::string platformTag();

class Announcer {
public:
    // intervalMicros of the link's clock between datagrams.
    Announcer(std::string tag, int64_t intervalMicros) : tag_(std::move(tag)), interval_(intervalMicros) {}

    // A non-blocking UDP socket on any local address and a port the system chooses, broadcasting
    // allowed. The error, or empty on success.
    std::string open(const std::string& target, uint16_t port);
    bool isOpen() const { return static_cast<bool>(socket_); }

    // Adds the elapsed time; sends once the interval is reached and starts counting again from 0.
    // A failed send gives its reason, once until the sends work again or fail for another reason.
    std::optional<std::string> advance(int64_t elapsedMicros);
    int sent() const { return sent_; }

private:
    std::string tag_;
    int64_t interval_;
    int64_t accumulated_ = 0;
    UniqueFd socket_;
    sockaddr_in target_{};
    int sent_ = 0;
    int lastError_ = 0;
};

}  // namespace boot
