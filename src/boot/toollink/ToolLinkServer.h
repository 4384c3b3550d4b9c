#pragma once
// The tool link's TCP side: the listening socket and its connections, served one pass at a time
// without waiting. A pass reads at most the configured bytes, so a large push spreads over passes.
#include <poll.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "boot/toollink/ToolLinkConfig.h"
#include "boot/toollink/ToolLinkFd.h"
#include "boot/toollink/ToolLinkLog.h"
#include "boot/toollink/ToolLinkOrders.h"
#include "boot/toollink/ToolLinkSession.h"

namespace boot {

class Server {
public:
    Server(const ToolLinkConfig& config, const ToolLinkHost& host, const LinkLog& log);
    ~Server();

    // Listens on the configured address and port. The error, or empty on success.
    std::string open();
    uint16_t port() const { return port_; }
    // One pass at the link's clock now (microseconds).
    void pass(int64_t now);
    size_t connectionCount() const { return connections_.size(); }

private:
    struct Connection {
        UniqueFd socket;
        std::string peer;
        Session session;
        int64_t lastActive = 0;
    };

    void accept(int64_t now);
    void receive(Connection& c, size_t& budget, int64_t now);
    void send(Connection& c, int64_t now);

    const ToolLinkConfig& config_;
    const LinkLog& log_;
    std::vector<Subnet> allowList_;
    Orders orders_;
    UniqueFd listener_;
    uint16_t port_ = 0;
    std::vector<std::unique_ptr<Connection>> connections_;
    std::vector<pollfd> polled_;
    std::vector<char> scratch_;
    int lastAcceptError_ = 0;
};

}  // namespace boot
