/*
 * Serves the tool's connections from repeated calls of pass(), without waiting on a socket. A pass
 * polls the listener and the connections, moves bytes between sockets and sessions, lets the
 * sessions go on with digest checks and kept bytes, applies the time-outs, and at the end drops
 * the closed connections. The connections share the pass's read and digest budgets, and one Orders
 * object with its file counts. open() has to succeed first: without a listener a pass does
 * nothing.
 */
#include "boot/toollink/ToolLinkServer.h"

#include <arpa/inet.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace boot {

namespace {

// Keeps a burst of connections from holding one pass; the others wait in the system's queue.
constexpr int kAcceptsPerPass = 16;
constexpr int kFramesPerPass = 64;  // frames taken from kept bytes in one pass, per connection

}  // namespace

// config, host and log are held by reference, here or in orders_, and must outlive the server; the
// allow list is copied. The read buffer has from 1 byte to 1 MiB whatever the configured budget:
// recv into an empty buffer would return 0, which receive() takes for the peer closing.
Server::Server(const ToolLinkConfig& config, const ToolLinkHost& host, const LinkLog& log)
    : config_(config),
      log_(log),
      allowList_(config.allowList ? *config.allowList : defaultAllowList()),
      orders_(host, log, config.limits),
      scratch_(std::min<size_t>(std::max<size_t>(config.limits.readBytesPerPass, 1), size_t{1} << 20)) {}

Server::~Server() = default;

std::string Server::open() {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(config_.toolPort);
    if (::inet_pton(AF_INET, config_.listenAddress.c_str(), &address.sin_addr) != 1)
        return "not an IPv4 address: " + config_.listenAddress;
    UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!s) return std::strerror(errno);
    // Lets a restarted program bind the port while connections of the earlier run are still in
    // TIME_WAIT.
    int on = 1;
    ::setsockopt(s.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (::bind(s.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(s.get(), 16) != 0)
        return std::strerror(errno);
    socklen_t length = sizeof address;
    ::getsockname(s.get(), reinterpret_cast<sockaddr*>(&address), &length);
    // Read back from the bound socket, so that a configured port 0 shows the port the system
    // chose.
    port_ = ntohs(address.sin_port);
    // Stored last: after any failure above, listener_ is as it was and the new socket closes on
    // return.
    listener_ = std::move(s);
    return {};
}

void Server::accept(int64_t now) {
    for (int i = 0; i < kAcceptsPerPass; ++i) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        int fd = ::accept4(listener_.get(), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            // An aborted connection concerns that peer alone; others may be queued behind it.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            // An error that lasts, such as running out of descriptors, would come back every pass.
            // It is printed once, until another error or a successful accept.
            if (errno != EAGAIN && errno != EWOULDBLOCK && errno != lastAcceptError_) {
                lastAcceptError_ = errno;
                LinkLog::console(std::string("tool link: accept failed: ") + std::strerror(errno));
            }
            return;
        }
        lastAcceptError_ = 0;
        // Owned from here on, so that the early continues below close a refused connection.
        UniqueFd socket(fd);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text);
        if (peer.sin_family != AF_INET || !isAllowed(allowList_, peer.sin_addr)) {
            log_(std::string("허용되지 않은 연결 : ") + text);
            continue;
        }
        // Connections that closed earlier in this pass still count, as they are removed at its
        // end.
        if (connections_.size() >= config_.limits.connections) {
            log_(std::string("연결 수 초과 : ") + text);
            continue;
        }
        connections_.push_back(std::make_unique<Connection>(
            Connection{std::move(socket), text, Session(orders_, log_, config_.limits), now}));
        log_("툴과 연결됨");
    }
}

void Server::receive(Connection& c, size_t& budget, int64_t now) {
    // Tested again after every read, since the bytes just taken may have started a digest check or
    // queued a reply; what follows then stays in the system's buffer.
    while (budget > 0 && c.session.wantsInput()) {
        size_t want = std::min(scratch_.size(), budget);
        ssize_t n = ::recv(c.socket.get(), scratch_.data(), want, MSG_DONTWAIT);
        if (n > 0) {
            budget -= static_cast<size_t>(n);
            c.lastActive = now;
            c.session.receive(scratch_.data(), static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            c.session.endOfStream();
            return;
        }
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) c.session.fail(std::strerror(errno));
        return;
    }
}

void Server::send(Connection& c, int64_t now) {
    while (!c.session.closed() && !c.session.output().empty()) {
        const std::string& out = c.session.output();
        // MSG_NOSIGNAL turns a write to a closed peer into an EPIPE error; otherwise SIGPIPE would
        // by default end the whole program.
        ssize_t n = ::send(c.socket.get(), out.data(), out.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            c.lastActive = now;
            c.session.sent(static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        c.session.fail(n < 0 ? std::strerror(errno) : "closed");
    }
}

void Server::pass(int64_t now) {
    if (!listener_) return;
    // Taken before accept() can append: polled_[i + 1] belongs to connections_[i] for these alone,
    // and a new connection is first served in the next pass.
    const size_t known = connections_.size();
    polled_.clear();
    polled_.push_back({listener_.get(), POLLIN, 0});
    for (const auto& c : connections_) {
        // With neither event wanted the socket is still polled, because poll reports hang-ups and
        // errors unasked.
        short events = (c->session.wantsInput() ? POLLIN : 0) | (c->session.output().empty() ? 0 : POLLOUT);
        polled_.push_back({c->socket.get(), events, 0});
    }
    size_t readBudget = config_.limits.readBytesPerPass;
    size_t digestBudget = config_.limits.digestBytesPerPass;
    if (::poll(polled_.data(), polled_.size(), 0) > 0) {
        for (size_t i = 0; i < known; ++i) {
            Connection& c = *connections_[i];
            short revents = polled_[i + 1].revents;
            if (revents & POLLOUT) send(c, now);
            if ((revents & (POLLIN | POLLHUP | POLLERR)) && c.session.wantsInput()) receive(c, readBudget, now);
            // Sends at once what the bytes just received have produced, without waiting for a
            // POLLOUT in the next pass.
            send(c, now);
        }
        if (polled_[0].revents & POLLIN) accept(now);
    }
    const int64_t idle = static_cast<int64_t>(config_.limits.idleSeconds * 1e6);
    const int64_t quiet = static_cast<int64_t>(config_.limits.quietSeconds * 1e6);
    for (size_t i = 0; i < known; ++i) {
        Connection& c = *connections_[i];
        // Several small orders may have arrived in one read. A reply stops the intake until it is
        // sent, so carryOn and send take turns here, and such a row need not cost one pass per
        // order.
        for (int frames = 0; frames < kFramesPerPass && !c.session.closed(); ++frames) {
            // Noted before carryOn, which empties the kept bytes as it takes them.
            bool kept = c.session.hasKeptBytes();
            c.session.carryOn(digestBudget);
            send(c, now);
            if (!kept || !c.session.wantsInput()) break;
        }
        if (c.session.closed()) continue;
        if (c.session.checking()) c.lastActive = now;  // the reply's time-out counts from the check's end
        else if (now - c.lastActive > (c.session.waitingOnPeer() ? idle : quiet)) c.session.fail("timeout");
    }
    orders_.freeReplaced();
    // Left until here because both loops above reach connections by index, which an earlier
    // removal would shift.
    connections_.erase(std::remove_if(connections_.begin(), connections_.end(),
                                      [](const auto& c) { return c->session.closed(); }),
                       connections_.end());
}

}  // namespace boot
