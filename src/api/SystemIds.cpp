/*
 * Checks the node's own id, then its parent's; an absent or expired parent counts as no.
 */
#include "api/SystemIds.h"

#include "api/nodes/Node.h"

namespace kova {

bool isSystemNode(const Node& node) {
    if (isSystemId(node.id)) return true;
    auto parent = node.parent.node.lock();
    return parent && isSystemId(parent->id);
}

}  // namespace kova
