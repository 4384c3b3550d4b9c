#pragma once
#include <atomic>

namespace engine {

// Asking the application to end: whoever wants it calls request(); the frame loop reads requested()
// and ends after the current frame.
class QuitRequest {
public:
    void request() { requested_.store(true); }
    bool requested() const { return requested_.load(); }

private:
    std::atomic<bool> requested_{false};
};

}  // namespace engine
