/*
 * Starts an action on a node: stored end state first, engine tween second.
 */
#include "api/animation/TweenAction.h"

#include "api/nodes/Node.h"
#include "engine/scene/Action.h"

namespace kova {

void TweenAction::run(Node& node) const {
    changeValue(node);
    node.runAction(engineAction());
}

}  // namespace kova
