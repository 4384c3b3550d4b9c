#pragma once
// The top level's trace handler and the stages it reports: start-up names the step it is in, and a
// failure that escapes prints a line of 40 dashes, the message behind an error banner, the stages
// it happened in (outermost first) and another line of 40 dashes.
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace boot {

// A failure of the start-up itself (no window, no game folder...): the player ends with status 1.
struct StartupError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class TraceStages {
public:
    class Scope {
    public:
        Scope(TraceStages& stages, std::string name) : stages_(stages), uncaught_(std::uncaught_exceptions()) {
            stages_.names_.push_back(std::move(name));
        }
        ~Scope() {
            // Leaving by a failure: the stages as they were where it was thrown.
            if (std::uncaught_exceptions() > uncaught_ && stages_.failedIn_.empty()) stages_.failedIn_ = stages_.names_;
            stages_.names_.pop_back();
        }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        TraceStages& stages_;
        int uncaught_;
    };
    // The stages the last failure left, innermost last.
    const std::vector<std::string>& failedIn() const { return failedIn_; }

private:
    std::vector<std::string> names_, failedIn_;
};

// Prints the lines; returns the message.
std::string printTraceback(const std::string& message, const std::vector<std::string>& stages);

}  // namespace boot
