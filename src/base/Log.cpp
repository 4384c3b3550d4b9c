/*
 * Sends each line to the installed sink, or to standard error when there is none. One mutex covers
 * both printing and changing the sink.
 */
#include "base/Log.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace base {
namespace {

std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}

LogSink& currentSink() {
    static LogSink sink;
    return sink;
}

}  // namespace

void logLine(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    std::lock_guard lock(sinkMutex());
    // The sink runs with the mutex held, so it must not log or call setLogSink() itself.
    if (LogSink& sink = currentSink()) {
        sink(line);
        return;
    }
    // The whole line, a NUL written as \x00.
    std::string printed;
    printed.reserve(line.size() + 1);
    for (char c : line) {
        if (c == '\0') printed += "\\x00";
        else printed += c;
    }
    printed += '\n';
    std::fwrite(printed.data(), 1, printed.size(), stderr);
}

void logf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    // Measuring uses up a va_list, so the first pass works on a copy and the second on the
    // original.
    va_list copy;
    va_copy(copy, args);
    int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // The extra byte is the terminator, which lands on the string's own.
    if (length > 0) std::vsnprintf(line.data(), line.size() + 1, format, args);
    va_end(args);
    logLine(line);
}

LogSink setLogSink(LogSink sink) {
    std::lock_guard lock(sinkMutex());
    LogSink previous = std::move(currentSink());
    currentSink() = std::move(sink);
    return previous;
}

}  // namespace base
