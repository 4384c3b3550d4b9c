/*
 * Builds an offscreen framebuffer, routes drawing into it through the renderer's target stack and
 * reads the result back as straight-alpha pixels. create() makes the GL objects directly, while
 * begin() and end() push and pop the framebuffer on the Renderer, so each begin needs its end.
 * Quads wait in the Renderer's queue until a flush, which end() brings about; pixels read before
 * that miss whatever is still queued.
 */
#include "engine/gfx/RenderTarget.h"

#include "base/Log.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>

#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture.h"
#include "engine/image/PngWriter.h"

namespace engine {

std::unique_ptr<RenderTarget> RenderTarget::create(int width, int height) {
    if (width <= 0 || height <= 0) {
        base::logf("render target: invalid size %d x %d\n", width, height);
        return nullptr;
    }
    // The framebuffer bound now is remembered and put back below, so that a target can be made
    // while the renderer is drawing into another one.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    auto tex = Texture::create(width, height, TextureFormat::RGBA8, nullptr);
    GLuint fbo = 0, ds = 0, st = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex->id(), 0);
    // With the extension one renderbuffer serves both attachments. Otherwise only a stencil is
    // made, which is enough because the renderer clips by stencil and keeps the depth test off.
    if (epoxy_has_gl_extension("GL_OES_packed_depth_stencil")) {
        glGenRenderbuffers(1, &ds);
        glBindRenderbuffer(GL_RENDERBUFFER, ds);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, ds);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, ds);
    } else {
        glGenRenderbuffers(1, &st);
        glBindRenderbuffer(GL_RENDERBUFFER, st);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, st);
    }
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    // The object takes the ids before the status is looked at, so on failure its destructor frees
    // the framebuffer and renderbuffers.
    auto rt = std::unique_ptr<RenderTarget>(new RenderTarget(fbo, ds, st, std::move(tex), width, height));
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        base::logf("render target: framebuffer incomplete (0x%x)\n", status);
        return nullptr;
    }
    return rt;
}

RenderTarget::RenderTarget(GLuint fbo, GLuint ds, GLuint st, std::shared_ptr<Texture> tex, int w, int h)
    : fbo_(fbo), depthStencil_(ds), stencil_(st), texture_(std::move(tex)), width_(w), height_(h) {}

RenderTarget::~RenderTarget() {
    glDeleteFramebuffers(1, &fbo_);
    if (depthStencil_) glDeleteRenderbuffers(1, &depthStencil_);
    if (stencil_) glDeleteRenderbuffers(1, &stencil_);
}

void RenderTarget::begin(Renderer& renderer, Color4F clear) {
    renderer.pushTarget(fbo_, width_, height_, {static_cast<float>(width_), static_cast<float>(height_)});
    renderer.clear(clear);
}

void RenderTarget::beginWithoutClear(Renderer& renderer) {
    renderer.pushTarget(fbo_, width_, height_, {static_cast<float>(width_), static_cast<float>(height_)});
    renderer.clearStencil();
}

void RenderTarget::end(Renderer& renderer) { renderer.popTarget(); }

Image RenderTarget::readPixels() const {
    Image img{width_, height_, std::vector<uint8_t>(static_cast<size_t>(width_) * height_ * 4)};
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<uint8_t> raw(img.pixels.size());
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    const size_t row = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y) {
        // GL gives the bottom row first: at height 3, picture row 0 comes from raw row 2.
        const uint8_t* src = raw.data() + (height_ - 1 - y) * row;
        uint8_t* dst = img.pixels.data() + y * row;
        for (size_t i = 0; i < row; i += 4) {
            unsigned a = src[i + 3];
            if (a == 255) {  // most of a screen: nothing to undo
                std::copy(src + i, src + i + 4, dst + i);
                continue;
            }
            // Undoes the premultiplication with rounding: 64 at alpha 128 gives (16320 + 64) / 128
            // = 128. Alpha 0 has no colour to recover and must not reach the division; min keeps a
            // channel larger than its alpha from overflowing the byte.
            for (int c = 0; c < 3; ++c)
                dst[i + c] = a == 0 ? 0 : static_cast<uint8_t>(std::min(255u, (src[i + c] * 255u + a / 2) / a));
            dst[i + 3] = static_cast<uint8_t>(a);
        }
    }
    return img;
}

bool RenderTarget::savePng(const std::string& path, std::string& error) const {
    return savePngAtLevel(readPixels(), path, kPngFastest, error);
}

}  // namespace engine
