/*
 * Uploads pixels into GL textures and owns the resulting ids, freeing them in the destructor. A
 * failed upload gives an object with id 0, which the renderer skips and the methods here leave
 * alone, so create() does not return null. The opaque flag is set only from a scan of a whole
 * picture and is cleared by a partial update.
 */
#include "engine/gfx/Texture.h"

#include "base/Log.h"

#include <epoxy/gl.h>

#include <cstdio>

namespace engine {
namespace {

GLenum glFormat(TextureFormat f) { return f == TextureFormat::A8 ? GL_ALPHA : GL_RGBA; }

}  // namespace

std::shared_ptr<Texture> Texture::create(int width, int height, TextureFormat format, const void* pixels) {
    // Old errors are drained first; otherwise the check after the upload would blame this texture
    // for them.
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
        base::logf("texture: GL error 0x%x left by earlier drawing\n", e);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Rows are tightly packed. Under GL's default alignment of 4, a 5 pixel wide A8 row would be
    // read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum f = glFormat(format);
    glTexImage2D(GL_TEXTURE_2D, 0, f, width, height, 0, f, GL_UNSIGNED_BYTE, pixels);
    if (GLenum e = glGetError(); id == 0 || e != GL_NO_ERROR) {
        base::logf("texture: cannot make a %d x %d texture (GL error 0x%x); it stays empty\n", width,
                     height, e);
        if (id) glDeleteTextures(1, &id);
        return std::shared_ptr<Texture>(new Texture(0, 0, 0, format));
    }
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete and sample as black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return std::shared_ptr<Texture>(new Texture(id, width, height, format));
}

std::shared_ptr<Texture> Texture::fromImage(Image copy) {
    premultiplyAlpha(copy);
    auto t = create(copy.width, copy.height, TextureFormat::RGBA8, copy.pixels.data());
    t->opaque_ = true;
    for (size_t i = 3; i < copy.pixels.size(); i += 4)
        if (copy.pixels[i] != 255) {
            t->opaque_ = false;
            break;
        }
    return t;
}

std::shared_ptr<Texture> Texture::adopt(GLuint id, int width, int height, TextureFormat format) {
    return std::shared_ptr<Texture>(new Texture(id, width, height, format));
}

Texture::~Texture() {
    if (id_) glDeleteTextures(1, &id_);
}

void Texture::update(int x, int y, int w, int h, const void* pixels) {
    // The new pixels are not scanned, so the texture counts as translucent from now on and is
    // blended.
    opaque_ = false;
    if (!id_) return;
    glBindTexture(GL_TEXTURE_2D, id_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLenum f = glFormat(format_);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, f, GL_UNSIGNED_BYTE, pixels);
}

// The filter belongs to the texture, not to the quads, so quads queued but not yet flushed are
// drawn with the new one too.
void Texture::setFilter(TextureFilter filter) {
    filter_ = filter;
    if (!id_) return;
    GLint v = filter == TextureFilter::Nearest ? GL_NEAREST : GL_LINEAR;
    glBindTexture(GL_TEXTURE_2D, id_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, v);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, v);
}

void premultiplyAlpha(Image& image) {
    auto& p = image.pixels;
    for (size_t i = 0; i + 3 < p.size(); i += 4) {
        unsigned a = p[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100. The
        // result does not exceed alpha, so it fits the byte.
        p[i] = static_cast<uint8_t>((p[i] * a + 127) / 255);
        p[i + 1] = static_cast<uint8_t>((p[i + 1] * a + 127) / 255);
        p[i + 2] = static_cast<uint8_t>((p[i + 2] * a + 127) / 255);
    }
}

}  // namespace engine
