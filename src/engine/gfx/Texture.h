#pragma once
// A GL texture. RGBA textures hold premultiplied colour; A8 textures hold coverage (glyph atlases).
// Made and changed on the main thread with the GL context current.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/gfx/GpuTypes.h"
#include "engine/image/Image.h"

namespace engine {

enum class TextureFormat { RGBA8, A8 };
enum class TextureFilter { Linear, Nearest };

class Texture {
public:
    // pixels may be null (contents undefined); RGBA pixels are taken as premultiplied. A texture GL
    // cannot make is printed and empty: id 0, size 0 x 0, drawn as nothing.
    static std::shared_ptr<Texture> create(int width, int height, TextureFormat format, const void* pixels);
    // Premultiplies the straight-alpha picture (in its own copy: move a picture in that is not needed).
    static std::shared_ptr<Texture> fromImage(Image image);
    // Takes ownership of an existing GL texture.
    static std::shared_ptr<Texture> adopt(GpuId id, int width, int height, TextureFormat format);
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Replaces a region (glTexSubImage2D); rows of w pixels, tightly packed. Flush the renderer first
    // when quads already queued use the pixels being replaced.
    void update(int x, int y, int w, int h, const void* pixels);
    void setFilter(TextureFilter filter);
    TextureFilter filter() const { return filter_; }

    GpuId id() const { return id_; }
    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    // Bytes of its pixels.
    std::size_t bytes() const {
        return static_cast<std::size_t>(width_) * height_ * (format_ == TextureFormat::A8 ? 1 : 4);
    }
    // Every pixel fully opaque (known for textures made from pictures); lets the renderer skip blending.
    bool isOpaque() const { return opaque_; }

private:
    Texture(GpuId id, int w, int h, TextureFormat f) : id_(id), width_(w), height_(h), format_(f) {}
    GpuId id_;
    int width_, height_;
    TextureFormat format_;
    TextureFilter filter_ = TextureFilter::Linear;
    bool opaque_ = false;
};

// Straight alpha to premultiplied, in place.
void premultiplyAlpha(Image& image);

}  // namespace engine
