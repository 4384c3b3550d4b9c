#pragma once
// The sprites of the display registry that have a hover image, so that a mouse move visits only
// them. A sprite comes in when it is attached; one that has left the registry (or gone) is dropped
// at the next move.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/gfx/Geometry.h"

namespace kova {

class Api;
class Node;
class Sprite;

class HoverImages {
public:
    explicit HoverImages(Api& api) : api_(api) {}

    // Keeps the node when it is a sprite with a non-empty hover image.
    void attached(const std::shared_ptr<Node>& node);
    // Each such sprite of the registry, visible or not, shows its hover image while the cursor lies
    // strictly inside its box and its own picture otherwise.
    void update(engine::Vec2 cursor);
    std::size_t size() const { return sprites_.size(); }

private:
    Api& api_;
    std::vector<std::weak_ptr<Sprite>> sprites_;
    std::unordered_map<const Sprite*, std::size_t> index_;
};

}  // namespace kova
