/*
 * Checks when the tool link announces itself, how it picks a broadcast address and which peers its
 * allow list admits. The timing tests hand the link to a scheduler, tick that by hand and read the
 * datagrams from a loopback socket, so simulated time decides when one is due and real time is
 * spent only on its arrival. The port test polls a second link directly while the first holds the
 * port. The address and subnet tests need no link and mostly feed fixed values to plain functions.
 */
#include <arpa/inet.h>

#include "ToolLinkFixture.h"
#include "engine/media/Scheduler.h"
#include "native/BroadcastAddress.h"

using namespace toollink_test;
using std::chrono::milliseconds;

TEST_F(ToolLinkTest, AnnouncesThePlatformEveryOneAndAHalfSeconds) {
    // The fixture's start() is not used because it polls the link itself; here the server may open
    // only through the scheduled entry.
    link = std::make_unique<boot::ToolLink>(config, host());
    engine::Scheduler scheduler;
    boot::scheduleToolLink(scheduler, *link);
    for (int round = 1; round <= 3; ++round) {
        // Fourteen ticks make 1.4 s, just short of the interval, and the fifteenth reaches 1.5 s.
        // take() drains the socket, so comparing with a one-element list also rules out a double
        // announcement.
        for (int i = 0; i < 14; ++i) scheduler.tick(0.1f);
        EXPECT_TRUE(announcements.take().empty()) << round;
        scheduler.tick(0.1f);
        EXPECT_EQ(announcements.take(milliseconds(2000)), std::vector<std::string>{"UNK"}) << round;
    }
    EXPECT_EQ(link->announcementsSent(), 3);
    EXPECT_NE(link->serverPort(), 0);  // the same entry serves the tool
}

TEST_F(ToolLinkTest, FrameTicksReachTheEntryEveryTenthOfASecond) {
    link = std::make_unique<boot::ToolLink>(config, host());
    engine::Scheduler scheduler;
    boot::scheduleToolLink(scheduler, *link);
    // 89 frames are about 1.483 s, too early to announce. Seven more make 1.6 s, which leaves a
    // full tenth of a second for the entry's own step and for rounding in the summed frame times.
    for (int i = 0; i < 89; ++i) scheduler.tick(1.0f / 60);
    EXPECT_TRUE(announcements.take().empty());
    for (int i = 0; i < 7; ++i) scheduler.tick(1.0f / 60);
    EXPECT_EQ(announcements.take(milliseconds(2000)), std::vector<std::string>{"UNK"});
}

TEST_F(ToolLinkTest, ServerPortInUseLeavesTheAnnouncementsGoing) {
    start();
    config.toolPort = link->serverPort();
    // Both links log into the same record, so the first one's lines must go before the second
    // one's are counted.
    record.panel.clear();
    boot::ToolLink second(config, host());
    // One pass of 1.5 s both tries the port and makes an announcement due. The first link was only
    // polled with 0, so the datagram read below is the second link's.
    second.poll(1.5);
    EXPECT_EQ(second.serverPort(), 0);
    ASSERT_EQ(record.panel.size(), 2u);
    EXPECT_EQ(record.panel[0], "리모트 실행");
    EXPECT_EQ(record.panel[1].rfind("리모트 서버 열기 실패 : ", 0), 0u) << record.panel[1];
    EXPECT_EQ(announcements.take(milliseconds(2000)), std::vector<std::string>{"UNK"});
}

TEST(BroadcastAddress, FirstBroadcastingInterfaceThatIsUp) {
    auto ip = [](const char* text) {
        in_addr a{};
        inet_pton(AF_INET, text, &a);
        return ntohl(a.s_addr);
    };
    native::InterfaceAddress lo{true, true, false, ip("127.0.0.1"), ip("255.0.0.0"), 0};
    native::InterfaceAddress down{false, false, true, ip("10.0.0.2"), ip("255.0.0.0"), ip("10.255.255.255")};
    native::InterfaceAddress p2p{true, false, false, ip("10.8.0.1"), ip("255.255.255.255"), 0};
    native::InterfaceAddress lan{true, false, true, ip("192.168.1.20"), ip("255.255.255.0"), ip("192.168.1.255")};
    native::InterfaceAddress bare{true, false, true, ip("172.16.5.9"), ip("255.255.0.0"), 0};
    EXPECT_EQ(native::chooseBroadcastAddress({lo, down, p2p, lan, bare}), "192.168.1.255");
    EXPECT_EQ(native::chooseBroadcastAddress({lo, bare, lan}), "172.16.255.255");
    EXPECT_EQ(native::chooseBroadcastAddress({lo, down, p2p}), "255.255.255.255");
    EXPECT_EQ(native::chooseBroadcastAddress({}), "255.255.255.255");

    in_addr a{};
    // The real machine's interfaces are unknown, so only the dotted IPv4 form can be checked.
    EXPECT_EQ(inet_pton(AF_INET, native::GetBroadcastAddr().c_str(), &a), 1);
}

TEST(ToolLinkAllowList, SubnetsParseAndMatch) {
    // The host part is cleared on parsing: 77 becomes 0 under a 24-bit prefix.
    auto s = boot::parseSubnet("192.168.1.77/24");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text(), "192.168.1.0/24");
    auto addr = [](const char* text) {
        in_addr a{};
        inet_pton(AF_INET, text, &a);
        return a;
    };
    EXPECT_TRUE(boot::isAllowed({*s}, addr("192.168.1.3")));
    EXPECT_FALSE(boot::isAllowed({*s}, addr("192.168.2.3")));
    // An address without a prefix length admits that one host only.
    EXPECT_TRUE(boot::isAllowed({*boot::parseSubnet("10.0.0.1")}, addr("10.0.0.1")));
    EXPECT_FALSE(boot::isAllowed({*boot::parseSubnet("10.0.0.1")}, addr("10.0.0.2")));
    EXPECT_FALSE(boot::isAllowed({}, addr("127.0.0.1")));
    for (const char* bad : {"", "1.2.3", "1.2.3.4/33", "1.2.3.4/", "1.2.3.4/x", "::1", "a.b.c.d/8"})
        EXPECT_FALSE(boot::parseSubnet(bad)) << bad;
    auto defaults = boot::defaultAllowList();
    EXPECT_TRUE(boot::isAllowed(defaults, addr("127.0.0.1")));
    EXPECT_FALSE(boot::isAllowed(defaults, addr("203.0.113.9")));  // a documentation address, on no interface
}
