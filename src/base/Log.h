#pragma once
// The one log sink through which the engine, the native layer and the machine print.
// By default a line goes to standard error; the player sends lines to its console and log panel,
// tests capture them. Lines may come from worker threads: calls into the sink are serialised.
#include <functional>
#include <string_view>

namespace base {

using LogSink = std::function<void(std::string_view line)>;

// Prints one line (no trailing newline needed; one is dropped if present).
void logLine(std::string_view line);

// printf-style form of logLine.
void logf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installs a sink (empty: standard error) and returns the previous one.
LogSink setLogSink(LogSink sink);

}  // namespace base
