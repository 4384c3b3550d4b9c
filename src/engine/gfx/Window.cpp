#include "engine/gfx/Window.h"

#include "base/Log.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "engine/gfx/detail/WindowNative.h"

namespace engine {
namespace {

// llvmpipe, Mesa's software rasteriser, starts a thread per core; for our frames more than four cost
// CPU without making them faster. It reads LP_NUM_THREADS once, when the driver loads, which is
// before the renderer's name can be asked, so the variable is set for any driver (the others ignore
// it). One that is set already is left alone.
void limitSoftwareRasteriserThreads() {
    constexpr unsigned kThreads = 4;
    if (std::getenv("LP_NUM_THREADS") || std::thread::hardware_concurrency() <= kThreads) return;
    setenv("LP_NUM_THREADS", std::to_string(kThreads).c_str(), 0);
}

}  // namespace

std::unique_ptr<Window> Window::open(const WindowConfig& config) {
    limitSoftwareRasteriserThreads();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        base::logf("window: cannot start video: %s\n", SDL_GetError());
        return nullptr;
    }
    const int decoders = IMG_INIT_PNG | IMG_INIT_JPG;
    if ((IMG_Init(decoders) & decoders) != decoders) {
        base::logf("window: PNG or JPEG decoding is not available, such pictures will not load: %s\n",
                     IMG_GetError());
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_Window* w = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     config.width, config.height, flags);
    if (!w) {
        base::logf("window: cannot open a window: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext ctx = SDL_GL_CreateContext(w);
    if (!ctx) {
        base::logf("window: no OpenGL ES 2.0 context: %s\n", SDL_GetError());
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    if (SDL_GL_MakeCurrent(w, ctx) != 0) {
        base::logf("window: cannot make the OpenGL ES context current: %s\n", SDL_GetError());
        SDL_GL_DeleteContext(ctx);
        SDL_DestroyWindow(w);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Presenting does not wait for the display; the frame loop keeps the pace.
    SDL_GL_SetSwapInterval(0);
    const char* driver = SDL_GetCurrentVideoDriver();
    const bool offscreen = driver && std::strcmp(driver, "offscreen") == 0;
    return std::unique_ptr<Window>(new Window(std::make_unique<Native>(Native{w, ctx, offscreen}), config.design));
}

Window::Window(std::unique_ptr<Native> native, Size design) : native_(std::move(native)), design_(design) {}

Window::~Window() {
    SDL_GL_DeleteContext(native_->context);
    SDL_DestroyWindow(native_->window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(native_->window, title.c_str()); }

Size Window::windowSize() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(native_->window, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

void Window::drawableSize(int& w, int& h) const { SDL_GL_GetDrawableSize(native_->window, &w, &h); }

void Window::setFullscreen(bool on) { SDL_SetWindowFullscreen(native_->window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0); }

void Window::setWindowSize(int w, int h) { SDL_SetWindowSize(native_->window, w, h); }

Vec2 Window::toDesign(float x, float y) const {
    Size ws = windowSize();
    if (ws.width <= 0 || ws.height <= 0) return {};
    return {x * design_.width / ws.width, (ws.height - y) * design_.height / ws.height};
}

void Window::present() {
    SDL_GL_SwapWindow(native_->window);
    // Offscreen, a swap waits for nothing, and llvmpipe keeps some memory of every frame it was not
    // made to finish (about 9 KB for a full-screen quad) for ever.
    if (native_->finishOnPresent) glFinish();
}

void Window::finishGl() { glFinish(); }

}  // namespace engine
