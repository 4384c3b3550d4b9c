/*
 * Fills a node's rectangle with its displayed colour and opacity as a single quad, and submits
 * nothing when either side is empty.
 */
#include "engine/scene/ColorLayer.h"

#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture.h"

namespace engine {

ColorLayer::ColorLayer() { setIgnoreAnchorPointForPosition(true); }

std::shared_ptr<ColorLayer> ColorLayer::create(Color3B color, uint8_t opacity, Size size) {
    auto l = std::make_shared<ColorLayer>();
    l->setColor(color);
    l->setOpacity(opacity);
    l->setContentSize(size);
    return l;
}

void ColorLayer::draw(Renderer& renderer, const Mat4& world) {
    Size s = contentSize();
    if (s.width <= 0 || s.height <= 0) return;
    Color4B c = premultiplied(displayedColor(), displayedOpacity());
    Quad q = Renderer::makeQuad(world, {{0, 0}, s}, {{0, 0}, {1, 1}}, c);
    // The colour travels in the quad's vertices, so layers of different colours can share the one
    // white texture.
    renderer.submit(q, {renderer.whiteTexture().get(), BlendFunc::normal(), programState().get()});
}

}  // namespace engine
