/*
 * Keeps the entries as runs parted by blockers, each run sorted by `before`. Insertion works in
 * the first run alone, and removing a blocker relies on both runs beside it being sorted already.
 */
#include "api/input/TouchOrder.h"

#include <algorithm>

#include "api/nodes/Node.h"

namespace kova {

void TouchOrder::insert(std::shared_ptr<Node> node) {
    Entry e;
    e.priority = node->touchPriority;
    e.idx = node->touchIdx.value_or(0);
    e.blocker = node->perfectPriority.value_or(false);
    e.node = std::move(node);
    // A blocker goes to the very front whatever its priority, which opens a new, empty first run.
    if (e.blocker) {
        entries_.insert(entries_.begin(), std::move(e));
        return;
    }
    // The newest node goes into the first run, before every node there that it does not follow.
    auto at = entries_.begin();
    while (at != entries_.end() && !at->blocker && !before(e, *at)) ++at;
    // With priorities 5, 3, 3, 1 a new 3 lands right after the 5, its higher index putting it
    // before its equals.
    entries_.insert(at, std::move(e));
}

bool TouchOrder::removeFirst(const Node& node) {
    auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.node.get() == &node; });
    if (at == entries_.end()) return false;
    const bool blocker = at->blocker;
    const auto pos = at - entries_.begin();
    entries_.erase(at);
    if (!blocker) return true;
    auto isBlocker = [](const Entry& e) { return e.blocker; };
    // After the erase, this is where the two runs meet: 5, 2 and 4, 1 become 5, 4, 2, 1.
    auto middle = entries_.begin() + pos;
    auto first = std::find_if(std::make_reverse_iterator(middle), entries_.rend(), isBlocker).base();
    auto last = std::find_if(middle, entries_.end(), isBlocker);
    std::inplace_merge(first, middle, last, before);
    return true;
}

bool TouchOrder::behindBlocker(const Node& node) const {
    bool blocked = false;
    for (const Entry& e : entries_) {
        if (e.node.get() == &node) return blocked;
        blocked = blocked || e.blocker;
    }
    return false;
}

std::vector<std::shared_ptr<Node>> TouchOrder::snapshot() const {
    std::vector<std::shared_ptr<Node>> out;
    out.reserve(entries_.size());
    for (const Entry& e : entries_) out.push_back(e.node);
    return out;
}

}  // namespace kova
