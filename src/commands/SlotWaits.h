#pragma once
// Waits held outside the machine: a part that keeps a thread it will resume (a wait node, the
// thread a transition resumes on its first tick) registers here, so that a slot stores the thread
// as its position in the slot's threads and a load attaches the restored thread again. The slot
// writer asks every holder in registration order; a load checks every stored form before anything
// is torn down and attaches them after the threads are made and before any of them runs.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/OrderedMap.h"

namespace commands {

// Thread index (1-based) to 1-based position in the slot's threads, -1 for a thread not saved.
using ThreadPositions = std::vector<int>;
// 1-based position in the slot's threads to the restored thread's index, -1 for none.
using RestoredThreads = std::function<int(int position)>;

inline int positionOf(const ThreadPositions& map, double index) {
    if (!(index >= 1) || index > static_cast<double>(map.size())) return -1;
    return map[static_cast<std::size_t>(index) - 1];
}

struct WaitHolder {
    // The stored form, or null when the holder waits for nothing.
    std::function<nlohmann::json(const ThreadPositions&)> save;
    // A message when a stored form cannot be attached; nothing when it can.
    std::function<std::optional<std::string>(const nlohmann::json&)> check;
    // Attaches a checked stored form (null when the slot has none for this holder).
    std::function<void(const nlohmann::json&, const RestoredThreads&)> attach;
};

class SlotWaits {
public:
    // Replaces a holder of that name.
    void add(const std::string& name, WaitHolder holder) { holders_.set(name, std::move(holder)); }
    const base::OrderedMap<WaitHolder>& holders() const { return holders_; }

private:
    base::OrderedMap<WaitHolder> holders_;
};

}  // namespace commands
