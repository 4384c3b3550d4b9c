/*
 * Turns a request to stop into a number that the run can poll: the handler stores the signal in
 * one atomic, and stopSignal reads it.
 */
#include "boot/StopSignals.h"

#include <signal.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace boot {

namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The one piece of state the handler touches; any thread may take the signal.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only use lock-free atomics");

void recordStop(int number) {
    // The exchange succeeds only while the value is 0, so the first signal is kept: SIGINT
    // followed by SIGTERM still reads as SIGINT.
    int none = 0;
    received.compare_exchange_strong(none, number);
}

}  // namespace

std::optional<std::string> catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = recordStop;
    sigemptyset(&action.sa_mask);
    // System calls that support it resume after the handler instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : kStopSignals)
        if (sigaction(number, &action, nullptr) != 0)
            return std::string("the handler of ") + stopSignalName(number) + " cannot be installed: " + std::strerror(errno);
    return std::nullopt;
}

int stopSignal() { return received.load(); }

const char* stopSignalName(int number) {
    switch (number) {
    case SIGTERM: return "SIGTERM";
    case SIGINT: return "SIGINT";
    case SIGHUP: return "SIGHUP";
    default: return "a signal";
    }
}

}  // namespace boot
