/*
 * Shows an offscreen target through a sprite that the node owns but does not list as a child, so
 * colour, scene entry and change counts are passed on by hand. render fills the target by visiting
 * a tree between begin and end; end marks the node for redraw, and draw then shows the picture.
 */
#include "engine/scene/RenderTexture.h"

#include <algorithm>

namespace engine {

RenderTexture::RenderTexture() : sprite_(Sprite::create()) { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height) {
    auto rt = std::make_shared<RenderTexture>();
    rt->target_ = RenderTarget::create(width, height);
    if (!rt->target_) return rt;
    rt->sprite_->setTexture(rt->target_->texture());
    rt->sprite_->setFlippedY(true);
    rt->sprite_->setPosition(width / 2.0f, height / 2.0f);
    rt->setContentSize({static_cast<float>(width), static_cast<float>(height)});
    return rt;
}

void RenderTexture::onDisplayedColorChanged() {
    sprite_->setColor(displayedColor());
    sprite_->setOpacity(displayedOpacity());
}

void RenderTexture::begin(Renderer& renderer, Color4F clear) {
    if (target_) target_->begin(renderer, clear);
}

void RenderTexture::end(Renderer& renderer) {
    if (!target_) return;
    target_->end(renderer);
    markDirty();
}

void RenderTexture::render(Renderer& renderer, Node& root, Color4F clear) {
    if (!target_) return;
    begin(renderer, clear);
    rendering_ = true;
    root.visit(renderer, Mat4::identity());
    rendering_ = false;
    end(renderer);
}

// The sprite is not among the children, so lastChangeBelow would miss its changes, such as a new
// shader, without this.
uint64_t RenderTexture::lastChange() const { return std::max(Node::lastChange(), sprite_->lastChange()); }

void RenderTexture::draw(Renderer& renderer, const Mat4& world) {
    // Never sample the texture while drawing into it.
    if (!target_ || rendering_) return;
    sprite_->visit(renderer, world);
}

}  // namespace engine
