#pragma once
// The sprite and drawing operations of the native utility module, on the engine.
#include <memory>
#include <optional>
#include <string>

#include "engine/gfx/Geometry.h"

namespace engine {
class Director;
class Sprite;
}  // namespace engine

namespace native {

// Gives the sprite back the blend function of premultiplied pictures.
void updateBlend(engine::Sprite& sprite);

// A sprite at once whose picture is read and decoded in the background: from the file when it is on
// disk, else from the entry of that name in the password-protected zip archive. None, with a printed
// reason, when there is neither, or the archive, the entry or the password fails. A preset size (the
// image-size manifest's) is the sprite's content size from the start.
std::shared_ptr<engine::Sprite> CreateSpriteAsync(engine::Director& director, const std::string& file,
                                                  const std::string& archive, const std::string& password,
                                                  std::optional<engine::Size> presetSize = std::nullopt);

// Engine objects are held by shared_ptr, so one hold is one shared_ptr and giving it back is dropping
// it: the object lives on while any other hold (a parent node, the caller's own pointer) remains.
template <class T>
void AUTORELEASE(std::shared_ptr<T>& hold) {
    hold.reset();
}

// Carries out the drawing queued so far.
void forceRender(engine::Director& director);

}  // namespace native
