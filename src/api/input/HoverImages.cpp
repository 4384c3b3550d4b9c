/*
 * Switches sprites between their hover image and their own picture as the mouse moves. attached
 * fills the list, with index_ mapping a sprite's address to its slot so that none is listed twice;
 * the weak pointers keep no sprite alive. update also drops stale entries, closing the gaps as it
 * goes.
 */
#include "api/input/HoverImages.h"

#include "api/Api.h"
#include "api/input/TouchManager.h"
#include "api/nodes/Sprite.h"
#include "engine/scene/Sprite.h"

namespace kova {

void HoverImages::attached(const std::shared_ptr<Node>& node) {
    auto sprite = std::dynamic_pointer_cast<Sprite>(node);
    if (!sprite || !sprite->overoll || sprite->overoll->empty()) return;
    if (auto it = index_.find(sprite.get()); it != index_.end()) {
        // The same address may belong to a sprite that has gone since.
        sprites_[it->second] = sprite;
        return;
    }
    index_.emplace(sprite.get(), sprites_.size());
    sprites_.push_back(sprite);
}

void HoverImages::update(engine::Vec2 cursor) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < sprites_.size(); ++i) {
        auto sprite = sprites_[i].lock();
        // A sprite that something else keeps alive is still dropped when its id no longer leads to
        // it.
        if (!sprite || api_.FindNode(sprite->id) != sprite) continue;
        // With the middle one of three dropped, slot 2 moves to slot 1.
        if (kept != i) sprites_[kept] = sprites_[i];
        ++kept;
        if (TouchManager::hits(*sprite, cursor)) {
            sprite->setSprite(*sprite->overoll);
        } else if (const auto* own = std::get_if<std::string>(&sprite->path)) {
            sprite->setSprite(*own);
        } else if (engine::Sprite* shown = sprite->sprite()) {
            // The path holds no string here, so its texture is set directly.
            shown->setTexture(std::get<std::shared_ptr<engine::Texture>>(sprite->path));
        }
    }
    if (kept == sprites_.size()) return;
    sprites_.resize(kept);
    // Slots have shifted, so every stored number may be out of date.
    index_.clear();
    for (std::size_t i = 0; i < sprites_.size(); ++i)
        if (auto sprite = sprites_[i].lock()) index_.emplace(sprite.get(), i);
}

}  // namespace kova
