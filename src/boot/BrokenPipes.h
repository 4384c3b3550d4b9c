#pragma once
#include <optional>
#include <string>

namespace boot {

// A peer that closes while the player writes to it (a web request's body or a TLS record, a reply
// of the tool link, standard error read by a pipe) fails that write with EPIPE instead of ending
// the process with SIGPIPE. Call once at the start, before any thread. Gives the reason on failure.
std::optional<std::string> ignoreBrokenPipes();

}  // namespace boot
