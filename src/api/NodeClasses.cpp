/*
 * Ties four type names to the gen functions of their classes, for re-creating a saved node by its
 * type.
 */
#include "api/Label.h"
#include "api/Node.h"
#include "api/NodeRecord.h"
#include "api/TextInput.h"
#include "api/VideoPlayer.h"

namespace kova {

void registerNodeClasses(NodeClassTable& table) {
    table.registerGen("Node", &Node::gen);
    table.registerGen("Label", &Label::gen);
    table.registerGen("TextInput", &TextInput::gen);
    table.registerGen("VideoPlayer", &VideoPlayer::gen);
}

}  // namespace kova
