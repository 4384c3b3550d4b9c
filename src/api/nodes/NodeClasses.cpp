#include "api/ClippingNode.h"
#include "api/ColorLayer.h"
#include "api/Label.h"
#include "api/Node.h"
#include "api/NodeRecord.h"
#include "api/RenderTexture.h"
#include "api/Slider.h"
#include "api/Sprite.h"
#include "api/TextInput.h"
#include "api/VideoPlayer.h"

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
