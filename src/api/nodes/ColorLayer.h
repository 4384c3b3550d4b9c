#pragma once
// A plain coloured rectangle (also the invisible touch areas). Its bottom-left corner sits at its
// position, whatever its anchor: set to (x, y) it covers x to x + width and y - height to y.
#include <memory>
#include <string>

#include "api/nodes/Node.h"

namespace kova {

class ColorLayer : public Node {
public:
    // Size in design points, colour and opacity 0-255. Starts with anchorX 0 and anchorY 1.
    static std::shared_ptr<ColorLayer> create(Api& api, std::string id, double r, double g, double b, double opacity,
                                              double width, double height);
    // From a record: its colour, opacity and size, the record applied, the connect label restored.
    static std::shared_ptr<Node> gen(Api& api, const nlohmann::json& record);

    using Node::Node;
};

}  // namespace kova
