#include "engine/scene/ActionManager.h"

#include "engine/scene/Node.h"

namespace engine {

void ActionManager::update(float dt) {
    if (updating_) return;
    compact();
    updating_ = true;
    // Indexing up to the count at the start: steps may add nodes at the end and leave holes.
    const size_t count = nodes_.size();
    for (size_t i = 0; i < count; ++i)
        if (Node* n = nodes_[i]) n->stepActions(dt);
    updating_ = false;
}

void ActionManager::add(Node& node) {
    // Reuse the holes before growing; a step in progress needs the slots where they are.
    if (nodes_.size() == nodes_.capacity() && !updating_) compact();
    node.actionList_ = this;
    node.actionSlot_ = nodes_.size();
    nodes_.push_back(&node);
}

void ActionManager::remove(Node& node) {
    nodes_[node.actionSlot_] = nullptr;
    ++holes_;
    node.actionList_ = nullptr;
}

void ActionManager::compact() {
    if (holes_ == 0) return;
    size_t kept = 0;
    for (Node* n : nodes_) {
        if (!n) continue;
        n->actionSlot_ = kept;
        nodes_[kept++] = n;
    }
    nodes_.resize(kept);
    holes_ = 0;
}

}  // namespace engine
