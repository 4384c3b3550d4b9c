// The real player, started with SIGPIPE at its default as from a shell, posting a large body to a
// server on 127.0.0.1 that closes while the body is still arriving: the player runs on, the thread
// that asked gets its failure.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <fstream>
#include <mutex>
#include <thread>

#include "PlayerFixture.h"
#include "tools/RunProgram.h"

using namespace playertest;

namespace {

// Takes one request, answers its "Expect: 100-continue", reads a part of the body and closes with
// the rest unread. While the request is in, it reads which signals the player ignores.
class ClosingServer {
public:
    ClosingServer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(listen_, 4);
        socklen_t n = sizeof a;
        ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~ClosingServer() {
        stopping_ = true;
        thread_.join();
        ::close(listen_);
    }
    int port() const { return port_; }
    void watch(pid_t player) { player_ = player; }
    size_t bodyBytesRead() const { return bodyRead_; }
    // The player's "SigIgn" mask while the request was in, empty when no request came.
    std::string ignoredSignals() const {
        std::lock_guard lock(mutex_);
        return ignored_;
    }

    static constexpr size_t kBodyBytesTaken = 64 << 10;

private:
    void serve() {
        while (!stopping_) {
            pollfd p{listen_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listen_, nullptr, nullptr);
            if (fd < 0) continue;
            take(fd);
            ::close(fd);  // unread bytes: the player's next send meets a reset connection
        }
    }
    void take(int fd) {
        timeval limit{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        std::string data;
        char buf[4096];
        size_t end;
        while ((end = data.find("\r\n\r\n")) == std::string::npos) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return;
            data.append(buf, static_cast<size_t>(n));
        }
        readIgnoredSignals();
        if (data.find("Expect: 100-continue") != std::string::npos) {
            const char go[] = "HTTP/1.1 100 Continue\r\n\r\n";
            ::send(fd, go, sizeof go - 1, MSG_NOSIGNAL);
        }
        size_t body = data.size() - end - 4;
        while (body < kBodyBytesTaken) {
            ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) break;
            body += static_cast<size_t>(n);
        }
        bodyRead_ = body;
    }
    void readIgnoredSignals() {
        std::ifstream status("/proc/" + std::to_string(player_.load()) + "/status");
        std::string line;
        while (std::getline(status, line))
            if (line.rfind("SigIgn:", 0) == 0) {
                std::lock_guard lock(mutex_);
                ignored_ = line.substr(7);
            }
    }

    int listen_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<pid_t> player_{0};
    std::atomic<size_t> bodyRead_{0};
    mutable std::mutex mutex_;
    std::string ignored_;
    std::thread thread_;
};

bool ignores(const std::string& sigIgnMask, int signal) {
    unsigned long long mask = std::stoull(sigIgnMask, nullptr, 16);
    return (mask >> (signal - 1)) & 1;
}

}  // namespace

TEST_F(PlayerTest, AWebServerClosingDuringARequestBodyFailsTheRequestAndThePlayerGoesOn) {
    ClosingServer server;
    // 16 bytes doubled 18 times: a 4 MiB form value, far more than the server takes.
    std::string scene = "#hbc 1\nbody\n  set 몸 = \"0123456789abcdef\"\n";
    for (int i = 0; i < 18; ++i) scene += "  set 몸 = 몸 + 몸\n";
    scene += "  set 응답 = 인터넷연결(주소=\"http://127.0.0.1:" + std::to_string(server.port()) +
             "/form\", 타입=\"POST\", 인자수=1, 키1=\"a\", 값1=몸)\n"
             "  set 몸 = 0\n  set 끝 = 1\n  call 대기(시간=0.5)\n  set 뒤 = 1\n  call 게임종료()\nend\n";
    write("source/pack.json", "{}");
    write("source/screens/메인.hbx", scene);
    auto packed = toolstest::runProgram(KOVA_PACK, {"--libdef", KOVA_LIBDEF_MODULE, dir_.path("source"), game()});
    ASSERT_EQ(packed.status, 0) << packed.err;

    pid_t pid = start({"--no-draw", "--time", "120"});
    ASSERT_GT(pid, 0);
    server.watch(pid);
    PlayerResult r = finish(pid);

    ASSERT_EQ(r.status, 0) << "the player did not exit by itself (a signal?)\n" << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    const json& v = r.dump["variables"];
    EXPECT_EQ(v["응답"], 0) << "the request failed";
    EXPECT_EQ(v["끝"], 1);
    EXPECT_EQ(v["뒤"], 1) << "and the thread went on after it";
    EXPECT_TRUE(r.contains("xhr.status is: 0")) << r.err;
    EXPECT_GE(server.bodyBytesRead(), ClosingServer::kBodyBytesTaken) << "closed inside the body";
    ASSERT_FALSE(server.ignoredSignals().empty()) << "the request reached the server";
    EXPECT_TRUE(ignores(server.ignoredSignals(), SIGPIPE)) << "SigIgn:" << server.ignoredSignals();
}
