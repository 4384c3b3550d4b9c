/*
 * Maps paths to shared textures and uses the reference count to tell which ones only the cache
 * still holds. Pictures arrive decoded on the spot through get() or from a worker through
 * preload(), whose result settle() turns into a texture when the path is first asked for. uses_ is
 * a counter serving as a clock: each hand-out stamps its entry, and trim() drops the oldest stamps
 * first. Trimming happens only when add() inserts a new path.
 */
#include "engine/gfx/TextureCache.h"

#include "base/Log.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/gfx/Texture.h"
#include "engine/image/Image.h"

namespace engine {
namespace {

// A preload still on its way has no texture and counts as unused.
bool unused(const std::shared_ptr<Texture>& t) { return t.use_count() <= 1; }

}  // namespace

std::shared_ptr<Texture> TextureCache::get(const std::string& path) {
    // A preload that failed gives null here without a second try at the file; its entry is gone by
    // then, so a later call reads the file. Failed loads are not remembered either.
    if (textures_.count(path)) return find(path);
    std::string error;
    auto img = loadImageFile(path, error);
    if (!img) {
        base::logf("picture %s cannot be loaded: %s\n", path.c_str(), error.c_str());
        return nullptr;
    }
    return add(path, Texture::fromImage(std::move(*img)));
}

std::shared_ptr<Texture> TextureCache::find(const std::string& path) {
    auto it = textures_.find(path);
    // settle() erases the entry when it fails, so the iterator must not be used after a false.
    if (it == textures_.end() || !settle(it)) return nullptr;
    it->second.lastUse = ++uses_;
    it->second.preloaded = false;
    return it->second.texture;
}

std::shared_ptr<Texture> TextureCache::add(const std::string& path, std::shared_ptr<Texture> texture) {
    auto [it, inserted] = textures_.emplace(path, Entry{std::move(texture), nullptr, 0, false});
    if (!inserted && it->second.decoding) {
        it->second.texture = std::move(texture);
        it->second.decoding.reset();
    }
    it->second.preloaded = false;
    // A texture just made by get() is held by the cache alone and looks unused. Passing its path
    // keeps trim() from erasing the entry still needed below.
    if (inserted) trim(path);
    it->second.lastUse = ++uses_;
    return it->second.texture;
}

void TextureCache::preloadFile(const std::string& path) {
    // The path is captured by value because the job runs on a worker after this call may have
    // returned.
    preload(path, [path] {
        DecodedImage d;
        d.image = loadImageFile(path, d.error);
        return d;
    });
}

void TextureCache::preload(const std::string& path, DecodePool::Decode decode) {
    auto [it, inserted] = textures_.emplace(path, Entry{});
    // The failure is told when it happens, whether or not a node ever asks for the picture.
    if (inserted)
        it->second.decoding = decoder_.submit([path, decode = std::move(decode)] {
            DecodedImage d = decode();
            if (!d.image && !d.error.empty())
                base::logf("picture %s cannot be loaded: %s\n", path.c_str(), d.error.c_str());
            return d;
        });
    // Set for an entry already cached as well, which shields it from trim() until find() or add()
    // hands it out.
    it->second.preloaded = true;
}

bool TextureCache::settle(Entries::iterator it) {
    Entry& e = it->second;
    if (!e.decoding) return true;
    DecodedImage d = decoder_.take(*e.decoding);
    e.decoding.reset();
    if (d.image) {
        e.texture = Texture::fromImage(std::move(*d.image));
        return true;
    }
    textures_.erase(it);
    return false;
}

// Only the cache's reference goes; a texture held elsewhere lives on.
void TextureCache::remove(const std::string& path) { textures_.erase(path); }

void TextureCache::removeUnused() {
    std::erase_if(textures_, [](const auto& entry) { return unused(entry.second.texture); });
}

// Counts a cached texture marked by preload() too, which trim() leaves out, so this can exceed the
// kept budget.
std::size_t TextureCache::unusedBytes() const {
    std::size_t bytes = 0;
    for (const auto& [path, e] : textures_)
        if (e.texture && unused(e.texture)) bytes += e.texture->bytes();
    return bytes;
}

void TextureCache::trim(const std::string& keep) {
    // A texture in use now counts as used now, so of those unused the one released last goes last.
    // A preload not shown yet is left out: it neither counts against the budget nor goes.
    const std::uint64_t now = ++uses_;
    std::vector<Entries::iterator> idle;
    std::size_t bytes = 0;
    for (auto it = textures_.begin(); it != textures_.end(); ++it) {
        if (it->second.preloaded) continue;
        if (!unused(it->second.texture)) {
            it->second.lastUse = now;
            continue;
        }
        // The texture to keep counts towards the budget but is not a candidate; if it alone is
        // over the budget, all the idle ones go.
        bytes += it->second.texture->bytes();
        if (it->first != keep) idle.push_back(it);
    }
    if (bytes <= keptUnusedBytes_) return;
    std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.lastUse < b->second.lastUse; });
    // With 8 MiB kept and three unused textures of 4 MiB, the oldest candidate goes, 8 MiB remain
    // and the loop stops. Erasing from a map leaves the other iterators in idle valid.
    for (auto it : idle) {
        if (bytes <= keptUnusedBytes_) break;
        bytes -= it->second.texture->bytes();
        textures_.erase(it);
    }
}

}  // namespace engine
