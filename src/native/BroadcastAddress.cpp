/*
 * Turns the system's interface list into one dotted IPv4 address to broadcast to. GetBroadcastAddr
 * copies the IPv4 entries into plain records in host byte order, and chooseBroadcastAddress picks
 * from those records without asking the system. When the listing fails, the list stays empty and
 * the choice falls to 255.255.255.255.
 */
#include "native/BroadcastAddress.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>

namespace native {

namespace {

std::string dotted(uint32_t hostOrder) {
    in_addr a{htonl(hostOrder)};
    char buf[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

uint32_t hostOrderOf(const sockaddr* s) {
    return s && s->sa_family == AF_INET ? ntohl(reinterpret_cast<const sockaddr_in*>(s)->sin_addr.s_addr) : 0;
}

}  // namespace

std::string chooseBroadcastAddress(const std::vector<InterfaceAddress>& interfaces) {
    for (const InterfaceAddress& i : interfaces) {
        if (!i.up || i.loopback || !i.broadcasts) continue;
        return dotted(i.broadcast != 0 ? i.broadcast : (i.address | ~i.netmask));
    }
    return "255.255.255.255";
}

std::string GetBroadcastAddr() {
    std::vector<InterfaceAddress> list;
    ifaddrs* all = nullptr;
    if (::getifaddrs(&all) == 0) {
        for (ifaddrs* i = all; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            InterfaceAddress a;
            a.up = i->ifa_flags & IFF_UP;
            a.loopback = i->ifa_flags & IFF_LOOPBACK;
            a.broadcasts = i->ifa_flags & IFF_BROADCAST;
            a.address = hostOrderOf(i->ifa_addr);
            a.netmask = hostOrderOf(i->ifa_netmask);
            // The field can share storage with a point-to-point peer's address, so the flag
            // decides whether to read it.
            if (a.broadcasts) a.broadcast = hostOrderOf(i->ifa_broadaddr);
            list.push_back(a);
        }
        ::freeifaddrs(all);
    }
    return chooseBroadcastAddress(list);
}

}  // namespace native
