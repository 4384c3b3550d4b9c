#pragma once
// A node that shows a render target's picture, centred in its box of the target's size. Scenes are
// drawn into it between begin and end; its picture sprite takes a shader like any sprite.
#include <memory>

#include "engine/gfx/RenderTarget.h"
#include "engine/scene/Node.h"
#include "engine/scene/Sprite.h"

namespace engine {

class RenderTexture : public Node {
public:
    // Empty (draws nothing, target() null) when the framebuffer cannot be made.
    static std::shared_ptr<RenderTexture> create(int width, int height);
    RenderTexture();

    void begin(Renderer& renderer, Color4F clear);
    void end(Renderer& renderer);
    // begin, draw the tree from its root with the identity transform, end.
    void render(Renderer& renderer, Node& root, Color4F clear);

    RenderTarget* target() const { return target_.get(); }
    Sprite& sprite() const { return *sprite_; }
    void draw(Renderer& renderer, const Mat4& world) override;
    uint64_t lastChange() const override;

protected:
    // The picture sprite is in the running scene with its node, so that its changes are seen.
    void onEnter() override { sprite_->enterScene(redrawFlag()); }
    void onExit() override { sprite_->leaveScene(false); }
    void onDisplayedColorChanged() override;

private:
    std::unique_ptr<RenderTarget> target_;
    std::shared_ptr<Sprite> sprite_;
    bool rendering_ = false;
};

}  // namespace engine
