#include "api/Node.h"
#include "api/NodeRecord.h"

namespace kova {

void registerNodeClasses(NodeClassTable& table) {
    table.registerGen("Node", &Node::gen);
}

}  // namespace kova
