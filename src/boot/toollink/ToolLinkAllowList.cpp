/*
 * Turns subnet texts and the machine's own interfaces into masked IPv4 ranges and tests peer
 * addresses against them. Addresses are converted from network to host byte order on the way in.
 * Every Subnet made here has its network already masked, which the comparison in contains() relies
 * on. An empty list allows nobody.
 */
#include "boot/toollink/ToolLinkAllowList.h"

#include <arpa/inet.h>
#include <ifaddrs.h>

#include <algorithm>
#include <charconv>

namespace boot {

namespace {

// Zero is handled apart because shifting a 32-bit value by 32 is undefined; 24 gives 0xFFFFFF00.
uint32_t maskOfLength(int bits) { return bits == 0 ? 0 : ~uint32_t{0} << (32 - bits); }

Subnet subnetOf(uint32_t address, uint32_t mask) { return Subnet{address & mask, mask}; }

}  // namespace

std::string Subnet::text() const {
    in_addr a{htonl(network)};
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, buf, sizeof buf);
    int bits = 0;
    for (uint32_t m = mask; m & 0x80000000u; m <<= 1) ++bits;
    return std::string(buf) + "/" + std::to_string(bits);
}

std::optional<Subnet> parseSubnet(std::string_view text) {
    size_t slash = text.find('/');
    std::string address(text.substr(0, slash));
    int bits = 32;
    if (slash != std::string_view::npos) {
        std::string_view length = text.substr(slash + 1);
        auto [end, ec] = std::from_chars(length.data(), length.data() + length.size(), bits);
        // The number must use up the whole text after the slash: "24x", an empty length and 33 are
        // all refused.
        if (length.empty() || ec != std::errc() || end != length.data() + length.size() || bits < 0 || bits > 32)
            return std::nullopt;
    }
    in_addr a{};
    if (::inet_pton(AF_INET, address.c_str(), &a) != 1) return std::nullopt;
    return subnetOf(ntohl(a.s_addr), maskOfLength(bits));
}

bool isAllowed(const std::vector<Subnet>& allowList, const in_addr& address) {
    uint32_t a = ntohl(address.s_addr);
    return std::any_of(allowList.begin(), allowList.end(), [a](const Subnet& s) { return s.contains(a); });
}

std::vector<Subnet> defaultAllowList() {
    std::vector<Subnet> list{subnetOf(INADDR_LOOPBACK, maskOfLength(8))};
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) != 0) return list;
    for (ifaddrs* i = all; i; i = i->ifa_next) {
        // An interface may have no address or one of another family; the casts below hold only for
        // AF_INET.
        if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask) continue;
        uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
        uint32_t mask = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
        if (mask == 0) continue;  // a netmask of nothing would let every peer in
        Subnet s = subnetOf(address, mask);
        // Two interfaces on the same subnet add it once.
        bool known = std::any_of(list.begin(), list.end(),
                                 [&](const Subnet& k) { return k.network == s.network && k.mask == s.mask; });
        if (!known) list.push_back(s);
    }
    ::freeifaddrs(all);
    return list;
}

}  // namespace boot
