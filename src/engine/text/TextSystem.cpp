#include "engine/text/TextSystem.h"

#include "engine/gfx/Renderer.h"
#include "engine/gfx/Texture.h"

namespace engine {

TextSystem::TextSystem(int atlasPageSize) : atlas_(atlasPageSize) {}

TextSystem::~TextSystem() = default;

void TextSystem::upload(Renderer& renderer) {
    if (atlas_.clearCount() != uploadedClears_) {
        // Quads queued before the clear use the old pages: drawn before their textures go or change.
        renderer.flush();
        textures_.clear();
        uploadedClears_ = atlas_.clearCount();
    }
    const auto& pages = atlas_.pages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const AtlasPage& page = pages[i];
        if (i == textures_.size()) {
            textures_.push_back(Texture::create(page.size, page.size, TextureFormat::A8, page.pixels.data()));
            atlas_.takeDirty(static_cast<int>(i));
            continue;
        }
        const PixelRect dirty = atlas_.takeDirty(static_cast<int>(i));
        if (dirty.empty() || !textures_[i]) continue;
        // Whole rows are contiguous in the page, so no copy is needed.
        textures_[i]->update(0, dirty.y, page.size, dirty.h,
                             page.pixels.data() + static_cast<std::size_t>(dirty.y) * page.size);
    }
}

const Texture* TextSystem::pageTexture(int page) const {
    if (page < 0 || page >= static_cast<int>(textures_.size())) return nullptr;
    return textures_[page].get();
}

}  // namespace engine
