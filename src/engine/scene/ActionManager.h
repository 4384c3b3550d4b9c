#pragma once
// Steps, once a frame, the actions of the nodes that have some while in the running scene. A node
// joins the list when an action starts on it in the scene or when it enters the scene with actions,
// and leaves it when its last action ends or is stopped, when it leaves the scene, or when it dies.
// Nodes are stepped in the order they joined. Joining and leaving allocate nothing once the list has
// held as many nodes, and update allocates nothing of its own. The manager outlives the scenes that use it.
#include <cstddef>
#include <vector>

namespace engine {

class Node;

class ActionManager {
public:
    ActionManager() = default;
    ActionManager(const ActionManager&) = delete;
    ActionManager& operator=(const ActionManager&) = delete;

    // Steps every listed node by dt. A node that joins during the step is first stepped next frame; a
    // node that leaves during it is not stepped again. A call from inside a step does nothing.
    void update(float dt);
    // The nodes listed now.
    size_t size() const { return nodes_.size() - holes_; }
    // Room in the list before it must grow.
    size_t capacity() const { return nodes_.capacity(); }

private:
    friend class Node;
    void add(Node& node);
    void remove(Node& node);
    // Closes the holes left by nodes that left, keeping the order.
    void compact();

    std::vector<Node*> nodes_;  // null where a node left, until the next compaction
    size_t holes_ = 0;
    bool updating_ = false;
};

}  // namespace engine
