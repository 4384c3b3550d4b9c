/*
 * Ties each type name a node record can carry to the function that builds that class from the
 * record. genNode looks the record's type up in this table and makes no node when it finds no
 * entry, so the names must match saved records exactly.
 */
#include "api/nodes/ClippingNode.h"
#include "api/nodes/ColorLayer.h"
#include "api/nodes/Label.h"
#include "api/nodes/Node.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/RenderTexture.h"
#include "api/nodes/Slider.h"
#include "api/nodes/Sprite.h"
#include "api/nodes/TextInput.h"
#include "api/nodes/VideoPlayer.h"

namespace kova {

void registerNodeClasses(NodeClassTable& table) {
    table.registerGen("Node", &Node::gen);
    table.registerGen("ClippingNode", &ClippingNode::gen);
    table.registerGen("Sprite", &Sprite::gen);
    table.registerGen("Slider", &Slider::gen);
    table.registerGen("ColorLayer", &ColorLayer::gen);
    table.registerGen("Label", &Label::gen);
    table.registerGen("TextInput", &TextInput::gen);
    table.registerGen("VideoPlayer", &VideoPlayer::gen);
    table.registerGen("RenderTexture", &RenderTexture::gen);
}

}  // namespace kova
