#pragma once
// A picture cut in nine by an inset rectangle: the corners keep their size, the edges stretch along
// one axis and the centre along both, to fill the content size.
#include <memory>
#include <string>

#include "engine/gfx/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture;
class TextureCache;

class NineSliceSprite : public Node {
public:
    // insets: the centre piece in texture pixels from the top-left; an empty rectangle takes the middle third.
    static std::shared_ptr<NineSliceSprite> create(std::shared_ptr<Texture> texture, Rect insets);
    static std::shared_ptr<NineSliceSprite> createFromFile(TextureCache& cache, const std::string& path, Rect insets);

    NineSliceSprite();
    void setTexture(std::shared_ptr<Texture> texture, Rect insets);
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    bool empty() const { return !texture_; }
    Rect insets() const { return insets_; }
    // The picture's own size.
    Size originalSize() const;
    void setBlendFunc(BlendFunc blend);
    void draw(Renderer& renderer, const Mat4& world) override;

private:
    std::shared_ptr<Texture> texture_;
    Rect insets_;
    BlendFunc blend_;
};

}  // namespace engine
