#pragma once
// The window with its OpenGL ES 2.0 context. The design area is stretched over the whole window
// (exact fit). Headless with SDL's offscreen video driver.
#include <memory>
#include <string>

#include "engine/gfx/Geometry.h"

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
    // Waits until the GL has done everything asked of it, so that a run that never presents lets
    // llvmpipe release what it keeps for deleted textures and finished frames.
    void finishGl();

    // The system window and context, for the engine's own sources (engine/gfx/detail/WindowNative.h).
    struct Native;
    const Native& native() const { return *native_; }

private:
    Window(std::unique_ptr<Native> native, Size design);
    std::unique_ptr<Native> native_;
    Size design_;
};

}  // namespace engine
