/*
 * Checks how the link turns peers away and cleans up after them: malformed or escaping frames,
 * addresses outside the allow list, too many connections, and peers that stall, fall quiet or
 * leave in the middle of a frame. Limits are set in the config before the link starts. Time is
 * whatever the tests pass to poll, so timeouts are reached without waiting. The outcome is checked
 * on both sides, as a closed connection at the tool and as panel lines and untouched folders at
 * the link.
 */
#include <unistd.h>

#include <filesystem>

#include "ToolLinkFixture.h"

using namespace toollink_test;

namespace {

// names is taken by value so that it can be sorted here; the comparison relies on the folder's
// list being sorted as well.
bool onlyNames(const testing_support::TempFolder& folder, std::vector<std::string> names) {
    std::sort(names.begin(), names.end());
    return folder.names() == names;
}

}  // namespace

// Frames that a tool never sends: each is refused with a line, the connection is closed, nothing is
// written or run.
TEST_F(ToolLinkTest, BadFramesCloseTheConnectionWithALine) {
    testing_support::TempFolder outside;
    std::filesystem::create_directories(writable.path("real"));
    ASSERT_EQ(::symlink(outside.path().c_str(), writable.path("link").c_str()), 0);
    ASSERT_EQ(::symlink(outside.path("secret").c_str(), writable.path("real/secret").c_str()), 0);
    outside.write("secret", "s");
    // Makes a file of 1001 bytes the first size that is refused, without a huge payload in the
    // test.
    config.limits.fileBytes = 1000;
    start();
    struct Case {
        // The three oversized headers come without a payload, so the size alone must be enough to
        // refuse them: 4194305 is 4 MiB + 1 and 65537 is 64 KiB + 1. In "1   a9   bcdef" the
        // folder takes 1 byte and the name claims 9, and 1 + 9 + 8 = 18 is more than the 14 bytes
        // there are.
        std::string bytes;
        // The start of the expected panel line; what follows it is not compared.
        std::string line;
    } cases[] = {
        {"flstabc        {}", "잘못된 명령 : size field 'abc"},
        {"flst 2         {}", "잘못된 명령 : size field"},
        {"flst4194305    ", "잘못된 명령 : flst of 4194305 bytes is too large"},
        {"ufin65537      ", "잘못된 명령 : ufin of 65537 bytes is too large"},
        {"tran300000000  ", "잘못된 명령 : tran of 300000000 bytes is too large"},
        {frame("tran", tranPayload("", "big", std::string(1001, 'x'))), "잘못된 명령 : file of 1001 bytes is too large"},
        {frame("tran", "1234567"), "잘못된 명령 : F + N + 8 > size"},
        {frame("tran", "1   a9   bcdef"), "잘못된 명령 : F + N + 8 > size"},
        {frame("tran", "ab  ........"), "잘못된 명령 : folder length is not a number"},
        {frame("tran", "0   x   name"), "잘못된 명령 : name length is not a number"},
        {frame("tran", tranPayload("../out", "x", "evil")), "잘못된 경로 : '..' component"},
        {frame("tran", tranPayload("a/../..", "x", "evil")), "잘못된 경로 : '..' component"},
        {frame("tran", tranPayload(outside.path(), "x", "evil")), "잘못된 경로 : absolute path"},
        {frame("tran", tranPayload("C:\\tmp", "x", "evil")), "잘못된 경로 : drive letter"},
        {frame("tran", tranPayload(std::string("a\0b", 3), "x", "evil")), "잘못된 경로 : NUL byte"},
        {frame("tran", tranPayload("", "../x", "evil")), "잘못된 경로 : bad file name"},
        {frame("tran", tranPayload("", "a/x", "evil")), "잘못된 경로 : bad file name"},
        {frame("tran", tranPayload("", std::string("x\0", 2), "evil")), "잘못된 경로 : bad file name"},
        {frame("tran", tranPayload("link", "x", "evil")), "잘못된 경로 : symbolic link on the way"},
        {frame("tran", tranPayload("link/deeper", "x", "evil")), "잘못된 경로 : symbolic link on the way"},
        {frame("ufin", "1   ../scene/x"), "잘못된 경로 : scene ../scene/x"},
        {frame("ufin", "1   /etc/x.hbc"), "잘못된 경로 : scene /etc/x.hbc"},
        {frame("ufin", "1   a\\b"), "잘못된 경로 : scene a\\b"},
        {frame("ufin", "1   "), "잘못된 경로 : scene "},
        {frame("ufin", "ab  scene/x"), "잘못된 명령 : start line is not a number"},
        {frame("ufin", "-   scene/x"), "잘못된 명령 : start line is not a number"},
        {frame("ufin", "- 5 scene/x"), "잘못된 명령 : start line is not a number"},
        {frame("ufin", "--5 scene/x"), "잘못된 명령 : start line is not a number"},
        {frame("ufin", "12"), "잘못된 명령 : ufin without a start line"},
    };
    for (const auto& c : cases) {
        record.panel.clear();
        // Each case needs a connection of its own, because the one before was closed by the link.
        auto tool = connect();
        tool->send(c.bytes);
        tool->send(frame("PATH", ""));  // never answered
        EXPECT_TRUE(tool->closedByLink()) << c.line;
        EXPECT_EQ(tool->unread().find("PATH"), std::string::npos) << c.line;
        auto at = std::find_if(record.panel.begin(), record.panel.end(),
                               [&](const std::string& l) { return l.rfind(c.line, 0) == 0; });
        ASSERT_NE(at, record.panel.end()) << c.line;
        ASSERT_NE(at + 1, record.panel.end()) << c.line;
        EXPECT_EQ(at[1], "연결 종료\n") << c.line;
    }
    EXPECT_TRUE(record.runs.empty());
    EXPECT_TRUE(record.drops.empty());
    // Only the file put there by the test: the pushes to "link" and "link/deeper" did not write
    // through the symbolic link.
    EXPECT_TRUE(onlyNames(outside, {"secret"}));
    // No trace of the refused pushes at the top of the folder, neither "big" nor a temporary file.
    EXPECT_TRUE(onlyNames(writable, {"link", "real"}));
    EXPECT_EQ(link->connectionCount(), 0u);
}

TEST_F(ToolLinkTest, PeerOutsideTheAllowListIsNotServed) {
    config.allowList = std::vector<boot::Subnet>{*boot::parseSubnet("10.0.0.0/8"), *boot::parseSubnet("192.168.1.7")};
    start();
    Tool tool(link->serverPort(), [this](const std::function<bool()>& c) { return pumpUntil(c); });
    // The connection itself succeeds; the refusal follows as a close, before any order is
    // answered.
    ASSERT_TRUE(tool.connected());
    tool.send(frame("PATH", ""));
    EXPECT_TRUE(tool.closedByLink());
    EXPECT_EQ(tool.unread(), "");
    EXPECT_TRUE(record.logged("허용되지 않은 연결 : 127.0.0.1"));
    EXPECT_FALSE(record.logged("툴과 연결됨"));
}

TEST_F(ToolLinkTest, ConnectionsBeyondTheLimitAreClosed) {
    config.limits.connections = 2;
    start();
    auto first = connect();
    auto second = connect();
    Tool third(link->serverPort(), [this](const std::function<bool()>& c) { return pumpUntil(c); });
    EXPECT_TRUE(third.closedByLink());
    EXPECT_TRUE(record.logged("연결 수 초과 : 127.0.0.1"));
    // Turning the third away must not disturb the connections already held.
    first->send(frame("PATH", ""));
    EXPECT_TRUE(first->readFrame());
}

TEST_F(ToolLinkTest, StalledPeerTimesOutWithoutHoldingOthers) {
    config.limits.idleSeconds = 5;
    start();
    auto stalled = connect();
    std::string push = frame("tran", tranPayload("scene", "hbx_s.hbc", std::string(1000, 's')));
    // The frame has 15 bytes of header, 8 of length fields, 5 + 9 of names and 1000 of content,
    // 1037 in all. Half is 518 bytes, so 481 bytes of content have arrived and a temporary file
    // must exist.
    stalled->send(push.substr(0, push.size() / 2));  // half a frame, then nothing
    auto other = connect();
    other->send(frame("PATH", ""));
    auto reply = other->readFrame();  // served while the first one waits
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->order, "PATH");

    // Four seconds stay below the limit of 5; the 1.5 further down makes 5.5 and passes it.
    for (int i = 0; i < 4; ++i) link->poll(1.0);
    EXPECT_EQ(link->connectionCount(), 2u);
    bool tempFile = false;
    for (const auto& e : std::filesystem::directory_iterator(writable.path("scene")))
        tempFile |= e.path().filename().string().rfind(".hbx_s.hbc.tmp-", 0) == 0;
    EXPECT_TRUE(tempFile);  // the content so far is on its way in

    record.panel.clear();
    link->poll(1.5);
    EXPECT_TRUE(stalled->closedByLink());
    EXPECT_EQ(record.panel, (std::vector<std::string>{"리시브드 코드 : timeout", "연결 종료\n"}));
    EXPECT_TRUE(std::filesystem::is_empty(writable.path("scene")));  // and gone with the connection
    // A module is dropped only for a file that was stored, and this one never was.
    EXPECT_TRUE(record.drops.empty());

    other->send(frame("PATH", ""));  // quiet between frames for the same time: still served
    EXPECT_TRUE(other->readFrame());
}

// Idle connections up to the limit lock a new peer out only until they have been quiet for the
// setting; then each is closed and the new one is served.
TEST_F(ToolLinkTest, IdleConnectionsAreClosedSoThatTheLinkIsNeverHeld) {
    config.limits.quietSeconds = 3;
    start();
    std::vector<std::unique_ptr<Tool>> idle;
    for (size_t i = 0; i < config.limits.connections; ++i) idle.push_back(connect());
    ASSERT_EQ(link->connectionCount(), 8u);
    {
        Tool ninth(link->serverPort(), [this](const std::function<bool()>& c) { return pumpUntil(c); });
        EXPECT_TRUE(ninth.closedByLink());
        EXPECT_TRUE(record.logged("연결 수 초과 : 127.0.0.1"));
    }

    // For the seven silent connections 1.0 + 1.0 + 0.9 = 2.9 is still under 3, and 0.2 more makes
    // 3.1. The last one starts again after its exchange, so it stands at 2.1 by then and reaches
    // 3.1 only with the final poll.
    link->poll(1.0);
    idle.back()->send(frame("PATH", ""));  // an exchange: its quiet time begins again
    ASSERT_TRUE(idle.back()->readFrame());
    link->poll(1.0);
    link->poll(0.9);
    EXPECT_EQ(link->connectionCount(), 8u) << "not before the time";
    record.panel.clear();
    link->poll(0.2);
    EXPECT_EQ(link->connectionCount(), 1u);
    // Leaves out the last connection, which is still open at this point.
    for (size_t i = 0; i + 1 < idle.size(); ++i) EXPECT_TRUE(idle[i]->closedByLink()) << i;
    std::vector<std::string> lines;
    // Seven connections time out in one poll, and the two lines of each stay together.
    for (int i = 0; i < 7; ++i) lines.insert(lines.end(), {"리시브드 코드 : timeout", "연결 종료\n"});
    EXPECT_EQ(record.panel, lines);
    link->poll(1.0);
    EXPECT_TRUE(idle.back()->closedByLink());
    EXPECT_EQ(link->connectionCount(), 0u);

    auto ninth = connect();
    ninth->send(frame("PATH", ""));
    auto reply = ninth->readFrame();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->order, "PATH");
}

TEST_F(ToolLinkTest, PeerLeavingInsideAFrameLeavesNothing) {
    start();
    struct Case {
        // The cuts fall inside the header, inside the file name (15 of the 16 bytes before the
        // content), inside the scene path and inside the JSON text.
        std::string bytes;
    } cases[] = {
        {"tran12"},
        {frame("tran", tranPayload("", "gone.txt", "content")).substr(0, 30)},
        {frame("ufin", "1   scene/hbx_a").substr(0, 20)},
        {frame("flst", "{}").substr(0, 16)},
    };
    for (const auto& c : cases) {
        record.panel.clear();
        {
            auto tool = connect();
            tool->send(c.bytes);
            // The condition never holds, so this only lets the link run and take in the partial
            // frame before the tool goes out of scope and disconnects.
            pumpUntil([] { return false; }, 0, 5);
        }
        pumpUntil([&] { return link->connectionCount() == 0; });
        // Only the last two lines matter. With fewer than two, end() - 2 would be out of range, so
        // the whole panel is compared and the test fails with its content shown.
        EXPECT_EQ(record.panel.size() >= 2 ? std::vector<std::string>(record.panel.end() - 2, record.panel.end())
                                           : record.panel,
                  (std::vector<std::string>{"리시브드 코드 : closed", "연결 종료\n"}))
            << c.bytes;
    }
    EXPECT_TRUE(writable.names().empty());
    EXPECT_TRUE(record.runs.empty());
}
