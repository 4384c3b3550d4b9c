#pragma once
// A node that shows its children only inside a rectangle of its own engine coordinates.
#include <memory>
#include <optional>
#include <string>

#include "api/nodes/Node.h"

namespace kova {

class ClippingNode : public Node {
public:
    // Without a rectangle the children show whole.
    static std::shared_ptr<ClippingNode> create(Api& api, std::string id);
    // From a record: the record applied, then its rectangle when all four clip fields are there.
    static std::shared_ptr<Node> gen(Api& api, const nlohmann::json& record);

    // The rectangle: centre and size.
    std::optional<double> clipXpos, clipYpos, clipWidth, clipHeight;

    // A width by height rectangle centred on (x, y) of the node's own engine coordinates (y up, not
    // converted); without both sizes nothing changes.
    void setClippingSize(std::optional<double> x, std::optional<double> y, std::optional<double> width,
                         std::optional<double> height);
    nlohmann::json serialize() const override;

    using Node::Node;
};

}  // namespace kova
