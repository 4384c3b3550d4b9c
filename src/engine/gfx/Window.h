#pragma once
// The SDL window with its OpenGL ES 2.0 context. The design area is stretched over the whole window
// (exact fit). Headless under SDL_VIDEODRIVER=offscreen.
#include <memory>
#include <string>

#include "engine/gfx/Geometry.h"

struct SDL_Window;

namespace engine {

struct WindowConfig {
    std::string title;
    int width = 1280, height = 720;  // window size in pixels when not full screen
    bool fullscreen = false;
    Size design{1280, 720};
};

class Window {
public:
    // Prints the reason and gives nothing when no window or context can be made.
    static std::unique_ptr<Window> open(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void setTitle(const std::string& title);
    void setDesignSize(Size design) { design_ = design; }
    Size designSize() const { return design_; }
    // The window's size in screen units and the drawable's in pixels.
    Size windowSize() const;
    void drawableSize(int& w, int& h) const;
    void setFullscreen(bool on);
    void setWindowSize(int w, int h);
    // A point in window coordinates (top-left origin, y down) to design coordinates (y up).
    Vec2 toDesign(float windowX, float windowY) const;
    void present();
    SDL_Window* handle() const { return window_; }

private:
    Window(SDL_Window* w, void* context, Size design) : window_(w), context_(context), design_(design) {}
    SDL_Window* window_;
    void* context_;
    Size design_;
};

}  // namespace engine
