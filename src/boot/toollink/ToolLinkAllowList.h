#pragma once
// The peers the tool link serves: IPv4 subnets.
#include <netinet/in.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace boot {

struct Subnet {
    uint32_t network = 0;  // host byte order, already masked
    uint32_t mask = 0;

    bool contains(uint32_t address) const { return (address & mask) == network; }
    std::string text() const;  // "192.168.0.0/24"
};

// "a.b.c.d/n" or a single address "a.b.c.d" (a /32); none for anything else.
std::optional<Subnet> parseSubnet(std::string_view text);

bool isAllowed(const std::vector<Subnet>& allowList, const in_addr& address);

// Loopback and the subnet of every IPv4 address of the machine's interfaces.
std::vector<Subnet> defaultAllowList();

}  // namespace boot
