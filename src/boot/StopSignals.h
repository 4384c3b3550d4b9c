#pragma once
// SIGTERM, SIGINT and SIGHUP end a run the way its time limit does, drawn or not: the handler only
// records the signal, and the frame loop ends at its next frame with the flush and the final dump.
#include <optional>
#include <string>

namespace boot {

// Installs the handlers. Call once at the start, before SDL starts, so that SDL leaves them alone
// (it installs its own only over the default). The reason when the system refuses one.
std::optional<std::string> catchStopSignals();
// The signal that asked the run to end, 0 while none has.
int stopSignal();
// "SIGTERM", "SIGINT" or "SIGHUP".
const char* stopSignalName(int number);

}  // namespace boot
