#include "engine/gfx/ActionManager.h"

#include "engine/gfx/Node.h"

namespace engine {

void ActionManager::update(Node& root, float dt) {
    pending_.clear();
    collect(root);
    // Collected first, so that actions may change the tree while they run.
    for (auto& n : pending_) n->stepActions(dt);
    pending_.clear();
}

void ActionManager::collect(Node& node) {
    if (node.numberOfRunningActions() > 0) {
        // A node not owned by a shared_ptr is held by its caller for the frame.
        auto owned = node.weak_from_this().lock();
        pending_.push_back(owned ? owned : std::shared_ptr<Node>(std::shared_ptr<Node>(), &node));
    }
    for (auto& c : node.children()) collect(*c);
}

}  // namespace engine
