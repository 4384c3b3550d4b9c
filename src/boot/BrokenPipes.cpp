/*
 * Sets the whole process to ignore SIGPIPE, handing back the system's error text if that is
 * refused, otherwise nothing.
 */
#include "boot/BrokenPipes.h"

#include <cerrno>
#include <csignal>
#include <cstring>

namespace boot {

std::optional<std::string> ignoreBrokenPipes() {
    struct sigaction action{};
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    if (sigaction(SIGPIPE, &action, nullptr) != 0) return std::string("SIGPIPE cannot be ignored: ") + std::strerror(errno);
    return std::nullopt;
}

}  // namespace boot
