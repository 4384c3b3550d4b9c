#pragma once
// A 0-100 slider control made of three images: the track, the filled part and the thumb. The user's
// dragging changes only the engine value; `value` keeps what setValue was last given. Its engine
// object has no link back to this node.
#include <memory>
#include <string>

#include "api/nodes/Node.h"

namespace engine {
class Slider;
}

namespace kova {

class Slider : public Node {
public:
    // Each image is the file manifest's file for it, or the name itself; with all three files on
    // disk the control is made from them, else from the archives. Null when no control comes back.
    static std::shared_ptr<Slider> create(Api& api, std::string id, std::string track, std::string fill,
                                          std::string thumb);
    // From a record: its three images, the record applied; the value starts at 0 again.
    static std::shared_ptr<Node> gen(Api& api, const nlohmann::json& record);

    std::string img1, img2, img3;
    double value = 0;

    // The engine value, as the user left it.
    double getValue() const;
    void setValue(double v);
    void setEnabled(bool enabled);
    nlohmann::json serialize() const override;

    engine::Slider* slider() const;

    using Node::Node;
};

}  // namespace kova
