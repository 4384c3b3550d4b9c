/*
 * Swaps in a sink that copies each line into a vector, and puts the previous sink back on
 * destruction.
 */
#pragma once
// Captures the lines sent to the log sink while in scope.
#include <string>
#include <string_view>
#include <vector>

#include "base/Log.h"

namespace testing_support {

class LogCapture {
public:
    LogCapture() {
        previous_ = base::setLogSink([this](std::string_view line) { lines_.emplace_back(line); });
    }
    ~LogCapture() { base::setLogSink(std::move(previous_)); }
    // The installed sink captures this, so the object must stay at one address.
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    // Searches line by line, so text spanning two lines is not found.
    bool contains(std::string_view part) const {
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

private:
    base::LogSink previous_;
    std::vector<std::string> lines_;
};

}  // namespace testing_support
