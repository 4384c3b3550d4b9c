#pragma once
// A picture node. Its content size is the texture rectangle's (unless preset), anchored at its centre.
// A sprite whose picture could not be loaded exists, prints why, and draws nothing (empty()).
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "engine/gfx/ImageLoader.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;
class TextureCache;

class Sprite : public Node {
public:
    static std::shared_ptr<Sprite> create();
    static std::shared_ptr<Sprite> createWithTexture(std::shared_ptr<Texture> texture);
    static std::shared_ptr<Sprite> createFromFile(TextureCache& cache, const std::string& path);
    // label names the picture in messages.
    static std::shared_ptr<Sprite> createFromBytes(std::span<const uint8_t> bytes, const std::string& label);
    // The sprite at once; the texture when the loader has decoded it (from the cache when it has the path).
    // With a preset size the sprite keeps it, otherwise it takes the texture's size on arrival.
    static std::shared_ptr<Sprite> createAsync(TextureCache& cache, ImageLoader& loader, const std::string& path,
                                               std::optional<Size> presetSize = std::nullopt);
    static std::shared_ptr<Sprite> createAsync(ImageLoader& loader, const std::string& label,
                                               ImageLoader::Source source,
                                               std::optional<Size> presetSize = std::nullopt);

    Sprite();
    // Shows the whole texture; the content size becomes its size. Null empties the sprite. A
    // background load still on its way is dropped when it arrives.
    void setTexture(std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    bool empty() const { return !texture_; }
    // The part of the texture shown, in texture pixels from the top-left; the content size follows.
    void setTextureRect(Rect pixels);
    Rect textureRect() const { return rect_; }
    // True while a background load is on its way.
    bool isLoading() const { return loading_; }
    // The filtering of the texture shown (shared by every sprite that shows it), and of the texture
    // that a background load still on its way brings.
    void setTextureFilter(TextureFilter filter);

    void setFlippedX(bool flip);
    void setFlippedY(bool flip);
    bool isFlippedX() const { return flipX_; }
    bool isFlippedY() const { return flipY_; }

    void setBlendFunc(BlendFunc blend);
    // Back to the default for premultiplied pictures.
    void resetBlendFunc() { setBlendFunc(BlendFunc::normal()); }
    BlendFunc blendFunc() const { return blend_; }

    void draw(Renderer& renderer, const Mat4& world) override;

private:
    void arrive(std::shared_ptr<Texture> texture, bool keepSize);

    std::shared_ptr<Texture> texture_;
    Rect rect_;
    bool flipX_ = false, flipY_ = false;
    bool loading_ = false;
    std::optional<TextureFilter> filterOnArrival_;
    BlendFunc blend_;
};

}  // namespace engine
