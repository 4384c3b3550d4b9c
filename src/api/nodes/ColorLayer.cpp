/*
 * Makes a coloured rectangle whose logical fields keep the doubles as given while the engine
 * object gets clamped bytes and floats. Loading creates it from the record's values and then
 * applies the record as a whole.
 */
#include "api/nodes/ColorLayer.h"

#include "api/nodes/NodeRecord.h"
#include "api/nodes/NodeRecordLists.h"
#include "engine/scene/ColorLayer.h"

namespace kova {
namespace {

// Written as !(v > 0) so that NaN gives 0; 300 gives 255 and 99.9 gives 99.
uint8_t byte(double v) { return static_cast<uint8_t>(!(v > 0) ? 0 : v > 255 ? 255 : v); }

}  // namespace

std::shared_ptr<ColorLayer> ColorLayer::create(Api& api, std::string id, double r, double g, double b, double opacity,
                                               double width, double height) {
    auto l = std::make_shared<ColorLayer>(api, std::move(id));
    l->type = "ColorLayer";
    l->initialize();
    l->color = {r, g, b};
    l->opacity = opacity;
    l->width = width;
    l->height = height;
    l->anchorX = 0;
    l->anchorY = 1;
    l->node = engine::ColorLayer::create({byte(r), byte(g), byte(b)}, byte(opacity),
                                         {static_cast<float>(width), static_cast<float>(height)});
    // The engine anchor is set apart from the logical anchor (0, 1) above; it puts the bottom-left
    // corner at the position.
    l->node->setAnchorPoint({0, 0});
    l->linkEngineObject();
    l->initEventHandler();
    return l;
}

std::shared_ptr<Node> ColorLayer::gen(Api& api, const nlohmann::json& r) {
    // A record without a usable colour loads as white.
    auto c = record::color(r, "color").value_or(std::array<double, 3>{255, 255, 255});
    auto l =
        create(api, record::text(r, "id").value_or(""), c[0], c[1], c[2], record::number(r, "opacity").value_or(255),
               record::number(r, "width").value_or(0), record::number(r, "height").value_or(0));
    l->OverrideDefault(r);
    l->connect = record::text(r, "connect");
    return l;
}

}  // namespace kova
