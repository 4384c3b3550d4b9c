#pragma once
// Textures by file path, so that a picture shown many times is uploaded once.
#include <map>
#include <memory>
#include <string>

namespace engine {

class Texture;

class TextureCache {
public:
    // The cached texture, or the file loaded now; a file that cannot be read prints why and gives nothing.
    std::shared_ptr<Texture> get(const std::string& path);
    std::shared_ptr<Texture> find(const std::string& path) const;
    // Keeps the texture under the path; an entry already there wins and is returned.
    std::shared_ptr<Texture> add(const std::string& path, std::shared_ptr<Texture> texture);
    void remove(const std::string& path);
    // Drops every texture that nothing but the cache holds.
    void removeUnused();
    size_t size() const { return textures_.size(); }

private:
    std::map<std::string, std::shared_ptr<Texture>> textures_;
};

}  // namespace engine
