#pragma once
// The tool's side for tool-link tests: a link on 127.0.0.1 (port chosen by the system) over a
// temporary writable folder, a host that records every call, and a blocking-free client socket.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TempFolder.h"
#include "boot/toollink/ToolLink.h"
#include "boot/toollink/ToolLinkFrame.h"

namespace toollink_test {

struct Frame {
    std::string order;
    std::string payload;
};

// A frame as the tool writes it.
inline std::string frame(std::string_view order, std::string_view payload) { return boot::encodeFrame(order, payload); }

// A 4-byte decimal field, left-aligned like the size field.
inline std::string field4(size_t n) {
    std::string s = std::to_string(n);
    s.resize(4, ' ');
    return s;
}

inline std::string tranPayload(std::string_view folder, std::string_view name, std::string_view content) {
    return field4(folder.size()) + std::string(folder) + field4(name.size()) + std::string(name) + std::string(content);
}

// A UDP socket on 127.0.0.1 that the link's announcements are sent to.
class AnnouncementReceiver {
public:
    AnnouncementReceiver() {
        fd_ = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        port_ = ntohs(a.sin_port);
    }
    ~AnnouncementReceiver() { ::close(fd_); }
    uint16_t port() const { return port_; }
    // Every datagram that has arrived, waiting up to `wait` for the first one.
    std::vector<std::string> take(std::chrono::milliseconds wait = std::chrono::milliseconds(0)) {
        std::vector<std::string> out;
        auto until = std::chrono::steady_clock::now() + wait;
        char buf[64];
        while (true) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n >= 0) {
                out.emplace_back(buf, static_cast<size_t>(n));
                continue;
            }
            if (!out.empty() || std::chrono::steady_clock::now() >= until) return out;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

private:
    int fd_ = -1;
    uint16_t port_ = 0;
};

// The tool's connection. Reads never block: they run passes of the link until the bytes are there.
class Tool {
public:
    using Pump = std::function<bool(const std::function<bool()>&)>;

    Tool(uint16_t port, Pump pump) : pump_(std::move(pump)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    }
    ~Tool() { ::close(fd_); }
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    bool connected() const { return connected_; }
    void send(std::string_view bytes) {
        while (!bytes.empty()) {
            ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return;
            bytes.remove_prefix(static_cast<size_t>(n));
        }
    }
    // The next frame from the link, or none when it does not come (or the link closed the connection).
    std::optional<Frame> readFrame() {
        std::optional<Frame> out;
        pump_([&] {
            fill();
            if (in_.size() < boot::kHeaderBytes) return eof_;
            auto h = boot::parseFrameHeader(std::string_view(in_).substr(0, boot::kHeaderBytes));
            if (!h || in_.size() < boot::kHeaderBytes + h->size) return eof_;
            out = Frame{h->order, in_.substr(boot::kHeaderBytes, h->size)};
            in_.erase(0, boot::kHeaderBytes + h->size);
            return true;
        });
        return out;
    }
    // Whether the link closes the connection (within the passes of one pump).
    bool closedByLink() {
        return pump_([&] {
            fill();
            return eof_;
        });
    }
    // Bytes the link sent that no frame has taken yet.
    const std::string& unread() {
        fill();
        return in_;
    }

private:
    void fill() {
        char buf[65536];
        while (!eof_) {
            ssize_t n = ::recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) in_.append(buf, static_cast<size_t>(n));
            else if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) eof_ = true;
            else return;
        }
    }

    int fd_ = -1;
    bool connected_ = false;
    bool eof_ = false;
    std::string in_;
    Pump pump_;
};

struct HostRecord {
    std::vector<std::string> panel;
    std::vector<std::pair<std::string, int>> runs;
    std::vector<std::string> drops;
    std::vector<double> progress;
    int rebuilds = 0;
    bool runSucceeds = true;

    bool logged(std::string_view part) const {
        return std::any_of(panel.begin(), panel.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
};

class ToolLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.listenAddress = "127.0.0.1";
        config.toolPort = 0;
        config.broadcastAddress = "127.0.0.1";
        config.announcePort = announcements.port();
        config.allowList = std::vector<boot::Subnet>{*boot::parseSubnet("127.0.0.0/8")};
    }

    boot::ToolLinkHost host() {
        boot::ToolLinkHost h;
        h.log = [this](const std::string& line) { record.panel.push_back(line); };
        h.rebuildRemoteScreen = [this] { ++record.rebuilds; };
        h.runScene = [this](const std::string& scene, int line) {
            record.runs.emplace_back(scene, line);
            return record.runSucceeds;
        };
        h.dropModule = [this](std::string_view name) { record.drops.emplace_back(name); };
        h.progress = [this](double p) { record.progress.push_back(p); };
        h.writableFolder = writable.path();
        return h;
    }

    // Makes the link and runs its first pass, which opens the server.
    void start() {
        link = std::make_unique<boot::ToolLink>(config, host());
        link->poll(0);
        ASSERT_NE(link->serverPort(), 0);
    }

    // Passes of the link (each given dt) until the condition holds; false after `passes`.
    bool pumpUntil(const std::function<bool()>& condition, double dt = 0, int passes = 2000) {
        for (int i = 0; i < passes; ++i) {
            if (condition()) return true;
            link->poll(dt);
            if (condition()) return true;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return false;
    }

    // A tool connected to the link, once the link has taken the connection.
    std::unique_ptr<Tool> connect() {
        size_t before = link->connectionCount();
        auto tool = std::make_unique<Tool>(link->serverPort(), [this](const std::function<bool()>& c) { return pumpUntil(c); });
        pumpUntil([&] { return link->connectionCount() > before; });
        return tool;
    }

    testing_support::TempFolder writable;
    AnnouncementReceiver announcements;
    boot::ToolLinkConfig config;
    HostRecord record;
    testing_support::LogCapture console;
    std::unique_ptr<boot::ToolLink> link;
};

}  // namespace toollink_test
