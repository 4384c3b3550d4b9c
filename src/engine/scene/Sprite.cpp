/*
 * Holds a texture and the rectangle of it on show, and submits them as one quad for each draw. The
 * factories end in setTexture, at once or, for a background load, later through arrive. loading_
 * links the two: createAsync sets it, setTexture clears it, and arrive does nothing once it is
 * clear. Changes to the picture or its look call markDirty.
 */
#include "engine/scene/Sprite.h"

#include "base/Log.h"

#include <cstdio>
#include <utility>

#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureCache.h"
#include "engine/image/Image.h"

namespace engine {

Sprite::Sprite() { setAnchorPoint({0.5f, 0.5f}); }

std::shared_ptr<Sprite> Sprite::create() { return std::make_shared<Sprite>(); }

std::shared_ptr<Sprite> Sprite::createWithTexture(std::shared_ptr<Texture> texture) {
    auto s = create();
    s->setTexture(std::move(texture));
    return s;
}

std::shared_ptr<Sprite> Sprite::createFromFile(TextureCache& cache, const std::string& path) {
    return createWithTexture(cache.get(path));
}

std::shared_ptr<Sprite> Sprite::createFromBytes(std::span<const uint8_t> bytes, const std::string& label) {
    std::string error;
    auto img = decodeImage(bytes, error);
    if (!img) {
        base::logf("picture %s cannot be loaded: %s\n", label.c_str(), error.c_str());
        // An undecodable picture still gives a sprite, so callers need no null check.
        return create();
    }
    return createWithTexture(Texture::fromImage(std::move(*img)));
}

std::shared_ptr<Sprite> Sprite::createAsync(TextureCache& cache, ImageLoader& loader, const std::string& path,
                                            std::optional<Size> presetSize) {
    if (auto t = cache.find(path)) {
        auto s = createWithTexture(t);
        // After the texture, since setTexture has just replaced the content size.
        if (presetSize) s->setContentSize(*presetSize);
        return s;
    }
    auto s = create();
    if (presetSize) s->setContentSize(*presetSize);
    s->loading_ = true;
    // A weak reference lets the sprite die while its picture loads. The cache is captured by
    // reference and must outlive the load.
    std::weak_ptr<Sprite> weak = s;
    bool keep = presetSize.has_value();
    loader.loadFile(path, [weak, keep, &cache, path](std::shared_ptr<Texture> t) {
        // Cached even if the sprite is gone, and the texture that the cache hands back is the one
        // shown.
        if (t) t = cache.add(path, std::move(t));
        if (auto sprite = weak.lock()) sprite->arrive(std::move(t), keep);
    });
    return s;
}

std::shared_ptr<Sprite> Sprite::createAsync(ImageLoader& loader, const std::string& label, ImageLoader::Source source,
                                            std::optional<Size> presetSize) {
    auto s = create();
    if (presetSize) s->setContentSize(*presetSize);
    s->loading_ = true;
    std::weak_ptr<Sprite> weak = s;
    bool keep = presetSize.has_value();
    loader.load(label, std::move(source), [weak, keep](std::shared_ptr<Texture> t) {
        if (auto sprite = weak.lock()) sprite->arrive(std::move(t), keep);
    });
    return s;
}

void Sprite::arrive(std::shared_ptr<Texture> texture, bool keepSize) {
    // A picture set meanwhile wins over the one that was on its way.
    if (!loading_) return;
    loading_ = false;
    if (!texture) return;
    // Read now because setTexture overwrites it; this also keeps a size that was changed during
    // the load.
    Size preset = contentSize();
    if (filterOnArrival_) texture->setFilter(*filterOnArrival_);
    setTexture(std::move(texture));
    if (keepSize) setContentSize(preset);
}

void Sprite::setTextureFilter(TextureFilter filter) {
    if (loading_) filterOnArrival_ = filter;
    if (texture_) texture_->setFilter(filter);
}

void Sprite::setTexture(std::shared_ptr<Texture> texture) {
    loading_ = false;
    // Compared before the move. setTextureRect marks only a changed rectangle, so a new texture of
    // the same size would otherwise go unnoticed.
    if (texture != texture_) markDirty();
    texture_ = std::move(texture);
    Rect full;
    if (texture_) full.size = {static_cast<float>(texture_->width()), static_cast<float>(texture_->height())};
    setTextureRect(full);
}

void Sprite::setTextureRect(Rect pixels) {
    // Done before the early return, so an unchanged rectangle still resets a content size set by
    // hand.
    setContentSize(pixels.size);
    if (pixels == rect_) return;
    rect_ = pixels;
    markDirty();
}

void Sprite::setFlippedX(bool flip) {
    flipX_ = flip;
    markDirty();
}

void Sprite::setFlippedY(bool flip) {
    flipY_ = flip;
    markDirty();
}

void Sprite::setBlendFunc(BlendFunc blend) {
    blend_ = blend;
    markDirty();
}

void Sprite::draw(Renderer& renderer, const Mat4& world) {
    if (!texture_ || texture_->width() == 0 || texture_->height() == 0) return;
    float tw = static_cast<float>(texture_->width()), th = static_cast<float>(texture_->height());
    // Texture pixels become fractions of the texture: in a 200x100 texture, a 100x100 rectangle at
    // x = 50 gives u = 0.25 and width 0.5.
    Rect uv{{rect_.minX() / tw, rect_.minY() / th}, {rect_.size.width / tw, rect_.size.height / th}};
    // Flipping starts at the far edge and runs backwards: that example becomes u = 0.75 with width
    // -0.5. The quad itself stays put.
    if (flipX_) {
        uv.origin.x += uv.size.width;
        uv.size.width = -uv.size.width;
    }
    if (flipY_) {
        uv.origin.y += uv.size.height;
        uv.size.height = -uv.size.height;
    }
    Size s = contentSize();
    // The quad covers the content size, not the rectangle, so a preset size stretches the picture.
    Quad q = Renderer::makeQuad(world, {{0, 0}, s}, uv, premultiplied(displayedColor(), displayedOpacity()));
    renderer.submit(q, {texture_.get(), blend_, programState().get()});
}

}  // namespace engine
