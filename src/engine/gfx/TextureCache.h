#pragma once
// Textures by file path, so that a picture shown many times is uploaded once. A texture nothing else
// holds stays for a later show while the unused ones fit in the kept budget; past it the ones unused
// longest are dropped, and a later show loads the file again.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

namespace engine {

class Texture;

class TextureCache {
public:
    // Bytes of texture pixels kept for pictures no longer shown (about two full screens).
    static constexpr std::size_t kKeptUnusedBytes = 8u << 20;

    explicit TextureCache(std::size_t keptUnusedBytes = kKeptUnusedBytes) : keptUnusedBytes_(keptUnusedBytes) {}

    // The cached texture, or the file loaded now; a file that cannot be read prints why and gives nothing.
    std::shared_ptr<Texture> get(const std::string& path);
    std::shared_ptr<Texture> find(const std::string& path);
    // Keeps the texture under the path; an entry already there wins and is returned.
    std::shared_ptr<Texture> add(const std::string& path, std::shared_ptr<Texture> texture);
    void remove(const std::string& path);
    // Drops every texture that nothing but the cache holds.
    void removeUnused();
    std::size_t size() const { return textures_.size(); }
    // Pixel bytes of the cached textures that nothing but the cache holds.
    std::size_t unusedBytes() const;

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        std::uint64_t lastUse = 0;
    };
    // Drops unused textures, longest unused first, until the rest fit in the budget; keep stays.
    void trim(const std::string& keep);

    std::map<std::string, Entry> textures_;
    std::uint64_t uses_ = 0;
    std::size_t keptUnusedBytes_;
};

}  // namespace engine
