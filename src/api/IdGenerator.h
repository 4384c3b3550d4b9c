#pragma once
// Generated ids: "AUTO_" and the current second, then with 0, 1, 2 ... appended until the id is free.
// An id handed out stays reserved until its holder registers or the frame ends, so two ids taken in
// one second before either holder registers differ. A cursor per second keeps many calls in one
// second linear: every id of that second below the cursor is taken or reserved.
//
// Every registry whose ids GetUUID must avoid (display, timers, and the sound and shader registries
// through ApiHooks::idTakenBy) keeps the cursor right: `registered` when it takes an id,
// `released` when it lets one go, `registryCleared` when it empties itself at once. A registry that
// forgets to tell only costs generated ids that are higher than needed; `taken` is always asked.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

class IdGenerator {
public:
    using Taken = std::function<bool(std::string_view id)>;

    // `now` is seconds since the epoch; `taken` says whether a registry holds the id.
    std::string next(double now, const Taken& taken);
    // The holder of an id registered (its reservation ends) or let go of it (it may be handed out again).
    void registered(std::string_view id);
    void released(std::string_view id);
    // A registry let go of all its ids at once.
    void registryCleared() { cursor_ = -1; }
    // Ends every reservation.
    void frameEnded();

private:
    bool reserved(std::string_view id) const;
    std::int64_t second_ = -1;
    std::string prefix_;        // "AUTO_" and the second
    std::int64_t cursor_ = -1;  // -1: the id without a suffix may be free
    std::vector<std::string> reserved_;
};

}  // namespace kova
