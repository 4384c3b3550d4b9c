/*
 * Keeps a clip rectangle as centre and size and passes it to the engine node as a corner and size.
 * The four fields stay empty until a rectangle is set, and saving writes just those that are
 * filled. Loading applies the general record first, then the rectangle.
 */
#include "api/nodes/ClippingNode.h"

#include "api/nodes/NodeRecord.h"
#include "engine/scene/ClippingNode.h"

namespace kova {

std::shared_ptr<ClippingNode> ClippingNode::create(Api& api, std::string id) {
    auto c = std::make_shared<ClippingNode>(api, std::move(id));
    c->type = "ClippingNode";
    c->initialize();
    c->node = engine::ClippingNode::create();
    c->linkEngineObject();
    c->initEventHandler();
    return c;
}

std::shared_ptr<Node> ClippingNode::gen(Api& api, const nlohmann::json& r) {
    auto c = create(api, record::text(r, "id").value_or(""));
    c->OverrideDefault(r);
    auto x = record::number(r, "clipXpos"), y = record::number(r, "clipYpos");
    auto w = record::number(r, "clipWidth"), h = record::number(r, "clipHeight");
    if (x && y && w && h) c->setClippingSize(x, y, w, h);
    return c;
}

void ClippingNode::setClippingSize(std::optional<double> x, std::optional<double> y, std::optional<double> width,
                                   std::optional<double> height) {
    // Returns before any field changes, so an earlier rectangle stays in force.
    if (!width || !height) return;
    clipXpos = x.value_or(0);
    clipYpos = y.value_or(0);
    clipWidth = width;
    clipHeight = height;
    if (auto* clip = dynamic_cast<engine::ClippingNode*>(node.get()))
        clip->setClipRect({{static_cast<float>(*clipXpos - *width / 2), static_cast<float>(*clipYpos - *height / 2)},
                           {static_cast<float>(*width), static_cast<float>(*height)}});
}

nlohmann::json ClippingNode::serialize() const {
    nlohmann::json j = Node::serialize();
    if (clipXpos) j["clipXpos"] = *clipXpos;
    if (clipYpos) j["clipYpos"] = *clipYpos;
    if (clipWidth) j["clipWidth"] = *clipWidth;
    if (clipHeight) j["clipHeight"] = *clipHeight;
    return j;
}

}  // namespace kova
