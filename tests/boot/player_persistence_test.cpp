// "$" variables through the player: across runs in one process, across processes, and the flushes
// that keep a change made less than a second before the store is read again or the window closes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <chrono>
#include <thread>

#include "PlayerFixture.h"
#include "boot/toollink/ToolLinkFrame.h"

using namespace playertest;

namespace {

// The tool's side of the link, for a player running in another process.
class ToolConnection {
public:
    explicit ToolConnection(uint16_t port) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (std::chrono::steady_clock::now() < until) {
            fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in a{};
            a.sin_family = AF_INET;
            a.sin_port = htons(port);
            a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) break;
            ::close(fd_);
            fd_ = -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        timeval tv{30, 0};
        if (fd_ >= 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    }
    ~ToolConnection() {
        if (fd_ >= 0) ::close(fd_);
    }
    // Sends "ufin" for the scene from its first line; true once the link answers "finish".
    bool runScene(const std::string& scene) {
        if (fd_ < 0) return false;
        std::string frame = boot::encodeFrame("ufin", "0   " + scene);
        if (::send(fd_, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size())) return false;
        const std::string reply = boot::encodeFrame("ufin", "finish");
        char buf[256];
        while (in_.find(reply) == std::string::npos) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
            if (n <= 0) return false;
            in_.append(buf, static_cast<size_t>(n));
        }
        in_.erase(0, in_.find(reply) + reply.size());
        return true;
    }

private:
    int fd_ = -1;
    std::string in_;
};

// A TCP port on 127.0.0.1 that nothing listens on just now.
uint16_t freeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

const char* kCounting = "#hbc 1\nbody\n  set $runs = $runs + 1\n  set plain = plain + 1\n  call 대기(시간=30)\nend\n";

}  // namespace

TEST_F(PlayerTest, TwoRunsInOneProcessKeepDollarVariablesAndDropTheOthers) {
    // A development build: the tool starts each run over its link. The second scene ends the game,
    // which writes the store and the dump.
    package(kCounting, false);
    write("game/src/libdef.hbx.hbc", std::string(kLibdef) + "macro 게임종료\n  handler HBX_APP_EXIT\nend\n");
    write("game/src/scene/hbx_other.hbc",
          "#hbc 1\nbody\n  set $runs = $runs + 1\n  set plain = plain + 1\n  call 게임종료()\nend\n");
    write("writable/UserDefault.data", R"({"$runs": 5})");
    const uint16_t port = freeLoopbackPort();
    ASSERT_NE(port, 0);
    pid_t player = start({"--time", "3600", "--tool-port", std::to_string(port)});
    ASSERT_GT(player, 0);
    {
        ToolConnection tool(port);
        EXPECT_TRUE(tool.runScene("scene/hbx_uN7Azg__"));
        EXPECT_TRUE(tool.runScene("scene/hbx_other.hbc"));
    }
    PlayerResult r = finish(player);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["variables"]["$runs"], 7) << r.err;
    EXPECT_EQ(r.dump["variables"]["plain"], 1);
    // Each run registered the standard macros and the scene again.
    size_t awakes = 0;
    for (size_t at = r.err.find("HobXVM:Awake() called"); at != std::string::npos; at = r.err.find("HobXVM:Awake() called", at + 1))
        ++awakes;
    EXPECT_EQ(awakes, 2u);
    EXPECT_EQ(json::parse(read("writable/UserDefault.data"))["$runs"], 7);
    EXPECT_LT(r.dump["time"].get<double>(), 3600.0);
}

TEST_F(PlayerTest, AChangeJustBeforeTheWindowClosesIsWritten) {
    // The scene sets "$runs" at 0.5 s; the run ends 0.2 s later, before the once-a-second flush.
    package(kCounting);
    PlayerResult first = run({"--time", "0.7"});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(json::parse(read("writable/UserDefault.data"))["$runs"], 1);

    PlayerResult second = run({"--time", "0.7"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.dump["variables"]["$runs"], 2);
    EXPECT_EQ(second.dump["variables"]["plain"], 1);
}
