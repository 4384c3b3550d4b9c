#include "engine/ActionManager.h"

#include "engine/Node.h"

namespace engine {

void ActionManager::update(Node& root, float dt) {
    pending_.clear();
    collect(root);
    // Collected first, so that actions may change the tree while they run.
    for (auto& n : pending_) n->stepActions(dt);
    pending_.clear();
}

void ActionManager::collect(Node& node) {
    if (node.numberOfRunningActions() > 0) pending_.push_back(node.shared_from_this());
    for (auto& c : node.children()) collect(*c);
}

}  // namespace engine
