#pragma once
// The nodes registered for touch, in the order they are asked. A blocker (`perfectPriority`) splits
// the list: every node registered after it comes before it, every node registered before it comes
// after it. Between neighbouring blockers a higher `touchPriority` comes first, and of equal
// priorities the newer registration. A node's place is fixed by its fields when it is registered:
// a new node is inserted in place, without sorting the list again; removing a blocker merges the
// two runs it separated.
#include <cstddef>
#include <memory>
#include <vector>

namespace kova {

class Node;

class TouchOrder {
public:
    // Places the node by its touchPriority, touchIdx and perfectPriority; the touchIdx must be
    // higher than any registered so far.
    void insert(std::shared_ptr<Node> node);
    // Removes the first entry of the node; false when it has none.
    bool removeFirst(const Node& node);
    void clear() { entries_.clear(); }

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const std::shared_ptr<Node>& operator[](std::size_t i) const { return entries_[i].node; }
    // Whether a blocker stands before the node's first entry, so that no touch can reach it; false
    // for a node that is not registered.
    bool behindBlocker(const Node& node) const;
    // The nodes as they stand, for callers that may change the list while they go.
    std::vector<std::shared_ptr<Node>> snapshot() const;

private:
    struct Entry {
        std::shared_ptr<Node> node;
        double priority = 0;
        double idx = 0;
        bool blocker = false;
    };
    static bool before(const Entry& a, const Entry& b) {
        return a.priority > b.priority || (a.priority == b.priority && a.idx > b.idx);
    }
    std::vector<Entry> entries_;
};

}  // namespace kova
