#pragma once
// Textures by file path, so that a picture shown many times is uploaded once. A texture nothing else
// holds stays for a later show while the unused ones fit in the kept budget; past it the ones unused
// longest are dropped, and a later show loads the file again.
//
// A preloaded picture is decoded on the cache's workers; the first find() or get() of its path waits
// for that one decode and makes the texture on the calling (main) thread, so each texture is made in
// the frame that first shows it. Until a texture of it is handed out it is outside the kept budget:
// only removeUnused() drops it. The map is main-thread only.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/image/DecodePool.h"

namespace engine {

class Texture;

class TextureCache {
public:
    // Bytes of texture pixels kept for pictures no longer shown (about two full screens).
    static constexpr std::size_t kKeptUnusedBytes = 8u << 20;

    explicit TextureCache(std::size_t keptUnusedBytes = kKeptUnusedBytes) : keptUnusedBytes_(keptUnusedBytes) {}

    // The cached texture, or the file loaded now; a file that cannot be read prints why and gives nothing.
    std::shared_ptr<Texture> get(const std::string& path);
    // The cached texture; a preload on its way is waited for, and one that failed gives nothing.
    std::shared_ptr<Texture> find(const std::string& path);
    // Keeps the texture under the path; an entry already there wins and is returned, except a preload
    // still on its way, which the texture given replaces.
    std::shared_ptr<Texture> add(const std::string& path, std::shared_ptr<Texture> texture);
    // Has the workers read and decode the file; a picture cached already is only kept from the budget.
    void preloadFile(const std::string& path);
    // The same with the worker's own way to the picture. A failed decode prints why on the worker;
    // one that gives neither picture nor error is a picture found nowhere, dropped without a word.
    void preload(const std::string& path, DecodePool::Decode decode);
    void remove(const std::string& path);
    // Drops every texture that nothing but the cache holds, preloads not shown yet among them.
    void removeUnused();
    std::size_t size() const { return textures_.size(); }
    // Pixel bytes of the cached textures that nothing but the cache holds.
    std::size_t unusedBytes() const;

private:
    struct Entry {
        std::shared_ptr<Texture> texture;
        std::shared_ptr<DecodePool::Job> decoding;  // a preload without its texture yet
        std::uint64_t lastUse = 0;
        bool preloaded = false;  // outside the budget until first handed out
    };
    using Entries = std::map<std::string, Entry>;
    // Makes the texture of a preload, waiting for its decode; false, with the entry erased, when the
    // decode gave no picture.
    bool settle(Entries::iterator it);
    // Drops unused textures, longest unused first, until the rest fit in the budget; keep stays.
    void trim(const std::string& keep);

    Entries textures_;
    DecodePool decoder_;
    std::uint64_t uses_ = 0;
    std::size_t keptUnusedBytes_;
};

}  // namespace engine
