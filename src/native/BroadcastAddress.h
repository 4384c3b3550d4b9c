#pragma once
// The local network's broadcast address, where the tool link announces the player.
#include <cstdint>
#include <string>
#include <vector>

namespace native {

// One IPv4 address of an interface, as the system lists them.
struct InterfaceAddress {
    bool up = false;
    bool loopback = false;
    bool broadcasts = false;
    uint32_t address = 0;  // host byte order
    uint32_t netmask = 0;
    uint32_t broadcast = 0;  // 0 when the system gives none
};

// The first interface that is up, is not the loopback and broadcasts gives its broadcast address
// (its address with every host bit set when the system lists none); "255.255.255.255" without one.
std::string chooseBroadcastAddress(const std::vector<InterfaceAddress>& interfaces);

// chooseBroadcastAddress over the machine's interfaces (getifaddrs).
std::string GetBroadcastAddr();

}  // namespace native
