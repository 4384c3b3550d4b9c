/*
 * Both kinds of version end in get(), which passes a once flag: already spent for a given text,
 * still open for a function.
 */
#include "commands/slots/SlotVersion.h"

#include <utility>

namespace commands {

SlotVersion::SlotVersion() : SlotVersion(std::string()) {}

SlotVersion::SlotVersion(std::string value) : state_(std::make_shared<State>()) {
    state_->value = std::move(value);
    std::call_once(state_->once, [] {});
}

SlotVersion::SlotVersion(const char* value) : SlotVersion(std::string(value)) {}

SlotVersion::SlotVersion(std::function<std::string()> compute) : state_(std::make_shared<State>()) {
    state_->compute = std::move(compute);
}

const std::string& SlotVersion::get() const {
    State& s = *state_;
    std::call_once(s.once, [&s] {
        if (s.compute) s.value = s.compute();
        // Reached only after compute returned; if it throws, the flag stays open and the next
        // get() tries again.
        s.compute = nullptr;
    });
    return s.value;
}

}  // namespace commands
