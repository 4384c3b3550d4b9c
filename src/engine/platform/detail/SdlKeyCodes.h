#pragma once
// Private to the engine's own sources: SDL's key codes to the engine's key indices.
#include <cstdint>

#include "engine/platform/KeyCodes.h"

namespace engine {

// The index for an SDL key code (SDL_Keycode); None for keys without one. A letter key gives its
// capital letter, whatever the shift state, so that press and release carry the same index.
KeyCode keyCodeFromSdl(std::int32_t sdlKeycode);

}  // namespace engine
