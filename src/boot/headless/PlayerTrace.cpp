/*
 * Formats a failure message and its stages as a banner in the log.
 */
#include "boot/headless/PlayerTrace.h"

#include "base/Log.h"

namespace boot {

std::string printTraceback(const std::string& message, const std::vector<std::string>& stages) {
    const std::string dashes(40, '-');
    base::logLine(dashes);
    base::logLine("ERROR: " + message);
    std::string where = "stack:";
    // Stages "a" and "b" give "stack: a > b".
    for (size_t i = 0; i < stages.size(); ++i) where += (i ? " > " : " ") + stages[i];
    base::logLine(stages.empty() ? "stack: (top level)" : where);
    base::logLine(dashes);
    return message;
}

}  // namespace boot
