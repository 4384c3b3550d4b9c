#pragma once
// Private to the engine's own sources: the SDL window and GL context behind engine::Window.
#include <SDL.h>

#include "engine/gfx/Window.h"

namespace engine {

struct Window::Native {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    // Presenting waits for the drawing to finish (see Window::present).
    bool finishOnPresent = false;
};

}  // namespace engine
