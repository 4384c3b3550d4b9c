/*
 * Draws a texture stretched to the node's content size as up to nine quads, cut along the edges of
 * an inset rectangle. setTexture also resets the content size to the picture's own, so a different
 * size has to be set after it. draw works out four cut lines per axis, once in texture pixels and
 * once in the box, and submits a quad for each cell that has area in the box.
 */
#include "engine/scene/NineSliceSprite.h"

#include <algorithm>

#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureCache.h"

namespace engine {

NineSliceSprite::NineSliceSprite() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<NineSliceSprite> NineSliceSprite::create(std::shared_ptr<Texture> texture, Rect insets) {
    auto s = std::make_shared<NineSliceSprite>();
    s->setTexture(std::move(texture), insets);
    return s;
}

std::shared_ptr<NineSliceSprite> NineSliceSprite::createFromFile(TextureCache& cache, const std::string& path,
                                                                 Rect insets) {
    return create(cache.get(path), insets);
}

Size NineSliceSprite::originalSize() const {
    if (!texture_) return {};
    return {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
}

void NineSliceSprite::setTexture(std::shared_ptr<Texture> texture, Rect insets) {
    texture_ = std::move(texture);
    Size o = originalSize();
    // Insets without width or height become the middle third: a 90 by 60 picture gets origin (30,
    // 20) and size 30 by 20.
    if (insets.size.width <= 0 || insets.size.height <= 0)
        insets = {{o.width / 3, o.height / 3}, {o.width / 3, o.height / 3}};
    insets_ = insets;
    setContentSize(o);
    markDirty();
}

void NineSliceSprite::setBlendFunc(BlendFunc blend) {
    blend_ = blend;
    markDirty();
}

void NineSliceSprite::draw(Renderer& renderer, const Mat4& world) {
    if (!texture_) return;
    Size o = originalSize(), s = contentSize();
    if (o.width <= 0 || o.height <= 0 || s.width <= 0 || s.height <= 0) return;
    // Texture columns and rows (pixels from the top-left) and their places in the box (y up).
    float tx[4] = {0, insets_.minX(), insets_.maxX(), o.width};
    float ty[4] = {0, insets_.minY(), insets_.maxY(), o.height};
    float left = tx[1], right = o.width - tx[2], top = ty[1], bottom = o.height - ty[2];
    // A box smaller than the corners shrinks them in proportion.
    float fx = std::min(1.0f, s.width / std::max(left + right, 1e-6f));
    // Corners of 20 and 20 in a box 30 high give fy = 0.75: both shrink to 15 and the middle row
    // vanishes. The tiny floor avoids a division by zero when there are no corners.
    float fy = std::min(1.0f, s.height / std::max(top + bottom, 1e-6f));
    float px[4] = {0, left * fx, s.width - right * fx, s.width};
    // Runs from the top of the box down to match the texture rows, so a row's lower edge is py[row
    // + 1].
    float py[4] = {s.height, s.height - top * fy, bottom * fy, 0};
    Color4B c = premultiplied(displayedColor(), displayedOpacity());
    DrawState st{texture_.get(), blend_, programState().get()};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            Rect box{{px[col], py[row + 1]}, {px[col + 1] - px[col], py[row] - py[row + 1]}};
            if (box.size.width <= 0 || box.size.height <= 0) continue;
            Rect uv{{tx[col] / o.width, ty[row] / o.height},
                    {(tx[col + 1] - tx[col]) / o.width, (ty[row + 1] - ty[row]) / o.height}};
            renderer.submit(Renderer::makeQuad(world, box, uv, c), st);
        }
}

}  // namespace engine
