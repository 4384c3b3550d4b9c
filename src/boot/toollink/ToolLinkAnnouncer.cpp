/*
 * Sends the platform tag as a UDP datagram at intervals measured by the elapsed time it is given.
 * open() prepares the target address and the socket; advance() counts, sends and reports errors.
 * Without an open socket, advance() goes on counting but sends nothing.
 */
#include "boot/toollink/ToolLinkAnnouncer.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace boot {

std::string platformTag() {
#if defined(_WIN32)
    return "WIN";
#elif defined(__ANDROID__)
    return "AND";
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    // iOS builds define __APPLE__ too, so this case has to come before the general Apple one.
    return "IPH";
#elif defined(__APPLE__)
    return "MAC";
#else
    return "UNK";
#endif
}

std::string Announcer::open(const std::string& target, uint16_t port) {
    target_ = {};
    target_.sin_family = AF_INET;
    target_.sin_port = htons(port);
    if (::inet_pton(AF_INET, target.c_str(), &target_.sin_addr) != 1) return "not an IPv4 address: " + target;
    UniqueFd s(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s) return std::strerror(errno);
    int on = 1;
    if (::setsockopt(s.get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) return std::strerror(errno);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0) return std::strerror(errno);
    // Stored only once every step has worked, so a failed open leaves socket_ as it was.
    socket_ = std::move(s);
    return {};
}

std::optional<std::string> Announcer::advance(int64_t elapsedMicros) {
    accumulated_ += elapsedMicros;
    if (accumulated_ < interval_) return std::nullopt;
    // The excess is dropped, not carried over: with an interval of 1.5 s and steps of 0.4 s it
    // sends every 1.6 s, and one long step gives one datagram, not a burst.
    accumulated_ = 0;
    if (!socket_) return std::nullopt;
    ssize_t n = ::sendto(socket_.get(), tag_.data(), tag_.size(), MSG_DONTWAIT,
                         reinterpret_cast<const sockaddr*>(&target_), sizeof target_);
    if (n == static_cast<ssize_t>(tag_.size())) {
        ++sent_;
        lastError_ = 0;
        return std::nullopt;
    }
    // A short send sets no errno, so EMSGSIZE stands for it.
    int err = n < 0 ? errno : EMSGSIZE;
    if (err == lastError_) return std::nullopt;
    lastError_ = err;
    return std::string(std::strerror(err));
}

}  // namespace boot
