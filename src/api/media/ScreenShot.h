#pragma once
// A picture of the current scene at the design size, optionally written as a PNG file, handed to the
// caller as a sprite. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/image/Image.h"

namespace kova {

class Api;
class Sprite;

// The screenshot sprite: id "ScreenShot", at the centre of the screen, flipped vertically (the
// picture is upside down in its texture), in no registry. The pointer is the caller's hold: it lives
// on while the callback, or whoever it hands the pointer to, keeps a copy. Null when no render target
// could be made.
using ScreenShotCallback = std::function<void(std::shared_ptr<Sprite> screenshot)>;

// All within the call, in this order: the visible nodes of the display registry whose
// includeScreenShot is false are hidden; the scene is drawn over opaque black into a render target of
// WIN_WIDTH x WIN_HEIGHT; the sprite is made; with a path, the PNG is written to it (relative to the
// writable folder; an absolute path or one with ".." is refused, and a failed write is printed); the
// hidden nodes are shown again; the path's entry leaves the texture cache, so that a sprite made from
// the file afterwards shows the new picture; the callback runs.
void takeScreenShot(Api& api, const ScreenShotCallback& callback, const std::optional<std::string>& path = std::nullopt);

// The picture takeScreenShot writes, read back as pixels in the order a PNG stores them, for a
// writer that encodes it on another thread; nothing when no render target could be made.
std::optional<engine::Image> screenPixels(Api& api);

}  // namespace kova
