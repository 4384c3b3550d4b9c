#pragma once
// An offscreen framebuffer: RGBA8 colour texture with a depth-stencil buffer. Drawing between begin
// and end goes into it, with design coordinates 0..width, 0..height mapped onto its pixels.
#include <memory>
#include <string>

#include "engine/gfx/Geometry.h"
#include "engine/gfx/GpuTypes.h"
#include "engine/image/Image.h"

namespace engine {

class Renderer;
class Texture;

class RenderTarget {
public:
    // Prints the reason and gives nothing when the framebuffer cannot be made.
    static std::unique_ptr<RenderTarget> create(int width, int height);
    ~RenderTarget();
    RenderTarget(const RenderTarget&) = delete;
    RenderTarget& operator=(const RenderTarget&) = delete;

    void begin(Renderer& renderer, Color4F clear);
    // Keeps the colour drawn before; the stencil is cleared, so that clipping works.
    void beginWithoutClear(Renderer& renderer);
    // Carries out the queued drawing and returns to the previous target.
    void end(Renderer& renderer);

    // The pixels, straight alpha, top row first.
    Image readPixels() const;
    // The pixels as a PNG file, written atomically; on failure the old file stays and error says why.
    bool savePng(const std::string& path, std::string& error) const;

    // The colour texture: premultiplied, its first row is the bottom of the picture.
    const std::shared_ptr<Texture>& texture() const { return texture_; }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    RenderTarget(GpuId fbo, GpuId depthStencil, GpuId stencil, std::shared_ptr<Texture> tex, int w, int h);
    GpuId fbo_, depthStencil_, stencil_;
    std::shared_ptr<Texture> texture_;
    int width_, height_;
};

}  // namespace engine
