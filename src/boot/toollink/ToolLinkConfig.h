#pragma once
// The tool link's settings. The player takes --broadcast ADDR and --tool-port N into them; tests set
// everything to 127.0.0.1 and port 0 so that several can run side by side.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "boot/toollink/ToolLinkAllowList.h"

namespace boot {

struct ToolLinkLimits {
    uint64_t fileBytes = uint64_t{256} << 20;  // the content of one pushed file
    uint64_t listBytes = uint64_t{4} << 20;    // an "flst" payload
    uint64_t otherBytes = uint64_t{64} << 10;  // the payload of "ufin", "PATH" or any other order
    size_t connections = 8;
    // A connection inside a frame (or with a reply not yet taken) that gets nothing for this long,
    // in the link's clock, is closed; between frames, one that sends nothing for quietSeconds, so
    // that idle peers cannot hold every connection.
    double idleSeconds = 10;
    double quietSeconds = 30;
    // What one pass reads from the sockets and digests of local files, over all connections.
    size_t readBytesPerPass = size_t{8} << 20;
    size_t digestBytesPerPass = size_t{8} << 20;
};

struct ToolLinkConfig {
    std::string listenAddress = "0.0.0.0";
    uint16_t toolPort = 45674;  // --tool-port; 0: a port the system chooses (ToolLink::serverPort)
    std::string broadcastAddress;  // --broadcast; empty: native::GetBroadcastAddr()
    uint16_t announcePort = 45675;
    double announceSeconds = 1.5;
    // The peers served; none: defaultAllowList() (loopback and the subnets of the interfaces).
    std::optional<std::vector<Subnet>> allowList;
    ToolLinkLimits limits;
};

}  // namespace boot
