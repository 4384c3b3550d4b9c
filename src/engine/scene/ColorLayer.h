#pragma once
// A plain coloured rectangle of its content size; its bottom-left corner sits at its position.
#include <memory>

#include "engine/scene/Node.h"

namespace engine {

class ColorLayer : public Node {
public:
    static std::shared_ptr<ColorLayer> create(Color3B color, uint8_t opacity, Size size);
    ColorLayer();
    void draw(Renderer& renderer, const Mat4& world) override;
};

}  // namespace engine
