#pragma once
// Shows its children only inside a rectangle of its own coordinates (a stencil). Without a
// rectangle the children are drawn whole.
#include <memory>
#include <optional>

#include "engine/scene/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static std::shared_ptr<ClippingNode> create() { return std::make_shared<ClippingNode>(); }
    void setClipRect(Rect rect);
    void clearClipRect();
    std::optional<Rect> clipRect() const { return clip_; }
    void visit(Renderer& renderer, const Mat4& parentWorld) override;

private:
    std::optional<Rect> clip_;
};

}  // namespace engine
