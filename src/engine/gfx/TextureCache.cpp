#include "engine/gfx/TextureCache.h"

#include "base/Log.h"

#include <cstdio>
#include <utility>

#include "engine/gfx/Image.h"
#include "engine/gfx/Texture.h"

namespace engine {

std::shared_ptr<Texture> TextureCache::get(const std::string& path) {
    if (auto t = find(path)) return t;
    std::string error;
    auto img = loadImageFile(path, error);
    if (!img) {
        base::logf("picture %s cannot be loaded: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    return add(path, Texture::fromImage(std::move(*img)));
}

std::shared_ptr<Texture> TextureCache::find(const std::string& path) const {
    auto it = textures_.find(path);
    return it == textures_.end() ? nullptr : it->second;
}

std::shared_ptr<Texture> TextureCache::add(const std::string& path, std::shared_ptr<Texture> texture) {
    auto [it, inserted] = textures_.emplace(path, std::move(texture));
    return it->second;
}

void TextureCache::remove(const std::string& path) { textures_.erase(path); }

void TextureCache::removeUnused() {
    std::erase_if(textures_, [](const auto& entry) { return entry.second.use_count() == 1; });
}

}  // namespace engine
