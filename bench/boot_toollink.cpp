// The tool link while the tool pushes 100 MB over 127.0.0.1. Target: no poll() over 33 ms (two
// frames), so a push never freezes the window. Counters: the worst and the mean poll, the passes
// the push took, and the throughput when the passes come back to back (paced: every 0.1 s, as the
// player's scheduler entry runs them).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "boot/toollink/ToolLink.h"
#include "boot/toollink/ToolLinkFrame.h"

namespace {

using Clock = std::chrono::steady_clock;

// Writes n in decimal, left-aligned and padded with spaces to exactly four characters, so 9
// becomes "9" and three spaces. The resize would also cut a longer number, so n has to stay below
// 10000.
std::string field4(size_t n) {
    std::string s = std::to_string(n);
    s.resize(4, ' ');
    return s;
}

// A temporary directory that lives as long as the object. mkdtemp fills in the X's of the pattern
// in place, which is why it gets a mutable string.
struct Folder {
    std::string path;
    Folder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kova-bench-XXXXXX").string();
        path = ::mkdtemp(pattern.data());
    }
    ~Folder() { std::filesystem::remove_all(path); }
};

// files of fileBytes each, pushed from a thread of their own as fast as the socket takes them.
void pushWhilePolling(benchmark::State& state, size_t files, size_t fileBytes, bool paced) {
    // Declared before the link, as is the counter the host's callback refers to, so both outlive
    // it.
    Folder writable;
    boot::ToolLinkConfig config;
    config.listenAddress = "127.0.0.1";
    // Port 0 lets the system pick a free port; the client asks serverPort() for it below.
    config.toolPort = 0;
    config.broadcastAddress = "127.0.0.1";
    config.announcePort = 9;  // discard
    boot::ToolLinkHost host;
    int stored = 0;
    host.log = [](const std::string&) {};
    // Each call counts as one finished file, and the polling loop ends once the count reaches the
    // number of files.
    host.progress = [&](double) { ++stored; };
    host.writableFolder = writable.path;
    boot::ToolLink link(config, host);
    link.poll(0);

    std::string content(fileBytes, '\0');
    // Varied, repeatable bytes: the cast keeps bits 24 to 31 of the product, so i = 1 gives 0x9e
    // and i = 2 gives 0x3c.
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 2654435761u >> 24);
    double worst = 0, total = 0;
    int64_t passes = 0;
    double seconds = 0;
    for (auto _ : state) {
        stored = 0;
        int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(link.serverPort());
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            state.SkipWithError("connect failed");
            return;
        }
        auto begin = Clock::now();
        std::thread tool([&] {
            for (size_t f = 0; f < files; ++f) {
                std::string name = "file" + std::to_string(f) + ".bin";
                // For file0.bin the lead is 4 + 4 + 4 + 9 = 21 bytes: two length-prefixed fields,
                // then the raw content follows.
                std::string lead = field4(4) + "push" + field4(name.size()) + name;
                // The body of spaces only gives the frame its length; the header is kept and the
                // real lead and content are sent after it.
                std::string header = boot::encodeFrame("tran", std::string(lead.size() + content.size(), ' ')).substr(0, boot::kHeaderBytes);
                std::string head = header + lead;
                ::send(fd, head.data(), head.size(), MSG_NOSIGNAL);
                for (size_t at = 0; at < content.size();) {
                    // A send may take only part of the data, so the loop advances by what was
                    // accepted. MSG_NOSIGNAL turns a closed peer into an error return, which ends
                    // the thread, instead of a SIGPIPE.
                    ssize_t n = ::send(fd, content.data() + at, content.size() - at, MSG_NOSIGNAL);
                    if (n <= 0) return;
                    at += static_cast<size_t>(n);
                }
            }
        });
        auto last = Clock::now();
        while (stored < static_cast<int>(files)) {
            auto t0 = Clock::now();
            link.poll(std::chrono::duration<double>(t0 - last).count());  // the link's clock is real time here
            last = t0;
            // Without this exit the loop would wait forever for files that can no longer arrive.
            if (link.connectionCount() == 0) {
                state.SkipWithError("the link closed the connection");
                break;
            }
            double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            worst = std::max(worst, ms);
            total += ms;
            ++passes;
            // Measured from the start of the pass, so the poll's own time is part of the 100 ms.
            if (paced) std::this_thread::sleep_until(t0 + std::chrono::milliseconds(100));
        }
        seconds += std::chrono::duration<double>(Clock::now() - begin).count();
        ::shutdown(fd, SHUT_RDWR);
        // The shutdown before this wakes a sender still blocked after an early exit, so the join
        // can return; the descriptor is closed only once the thread no longer uses it.
        tool.join();
        ::close(fd);
    }
    state.counters["worst_poll_ms"] = worst;
    // Worst and mean cover the passes of all iterations together, while the pass count is given
    // per push.
    state.counters["mean_poll_ms"] = total / static_cast<double>(passes);
    state.counters["passes"] = static_cast<double>(passes) / static_cast<double>(state.iterations());
    state.counters["MB_per_s"] = static_cast<double>(files * fileBytes) * static_cast<double>(state.iterations()) / seconds / 1e6;
    state.counters["over_33ms"] = worst > 33 ? 1 : 0;
}

void BM_Push100MB_OneFile(benchmark::State& state) { pushWhilePolling(state, 1, 100'000'000, false); }
// The same 100 MB in ten frames, so ten files must be counted before a push ends.
void BM_Push100MB_TenFiles(benchmark::State& state) { pushWhilePolling(state, 10, 10'000'000, false); }
void BM_Push100MB_Paced(benchmark::State& state) { pushWhilePolling(state, 1, 100'000'000, true); }

}  // namespace

BENCHMARK(BM_Push100MB_OneFile)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Push100MB_TenFiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_Push100MB_Paced)->Unit(benchmark::kMillisecond)->Iterations(1);
