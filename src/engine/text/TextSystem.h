#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/text/FontLibrary.h"
#include "engine/text/GlyphAtlas.h"

namespace engine {

class Renderer;
class Texture;

// What every label shares: the loaded fonts, the glyph atlas and the atlas's GL textures.
// The director holds one (Director::text()) for every label to share.
class TextSystem {
public:
    explicit TextSystem(int atlasPageSize = GlyphAtlas::kDefaultPageSize);
    ~TextSystem();
    TextSystem(const TextSystem&) = delete;
    TextSystem& operator=(const TextSystem&) = delete;

    FontLibrary& fonts() { return fonts_; }
    GlyphAtlas& atlas() { return atlas_; }

    // Sends what the atlas rasterised since the last call to GL (rows of changed pixels only);
    // the GL context must be current. After a clear of the atlas the renderer is flushed first.
    void upload(Renderer& renderer);
    // Null for a page not uploaded yet.
    const Texture* pageTexture(int page) const;

private:
    FontLibrary fonts_;
    GlyphAtlas atlas_;
    std::vector<std::shared_ptr<Texture>> textures_;
    std::uint64_t uploadedClears_ = 0;  // the atlas's clear count the textures belong to
};

}  // namespace engine
