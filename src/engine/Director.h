#pragma once
// The frame loop: input events, the attached scheduler's tick, actions, and drawing of the running
// scene when something on it changed. Fixed step: every frame advances exactly one frame interval, as fast
// as the machine allows. Real time: frames are paced to the interval and advance by the time elapsed.
#include <cstdint>
#include <functional>
#include <memory>

#include "base/BackgroundWriter.h"
#include "engine/gfx/ImageLoader.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"
#include "engine/platform/InputDispatcher.h"
#include "engine/scene/ActionManager.h"
#include "engine/scene/Node.h"

namespace engine {

class InputTranslator;
class TextSystem;
class Window;

class Director {
public:
    explicit Director(Window& window);
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    // The new scene enters; the old one leaves with clean-up.
    void runScene(Node::Ptr scene);
    Node* runningScene() const { return scene_.get(); }

    void setFrameInterval(double seconds) { interval_ = seconds; }
    double frameInterval() const { return interval_; }
    void setFixedStep(bool fixed) { fixedStep_ = fixed; }
    bool isFixedStep() const { return fixedStep_; }
    // Called every frame with dt before actions and drawing.
    void setTick(std::function<void(float dt)> tick) { tick_ = std::move(tick); }
    // The frame's input, in design coordinates, goes to the listeners of this dispatcher at the start
    // of the frame, after the loop's own handling of quit and window changes.
    InputDispatcher& input() { return input_; }

    // One frame; false once the loop was asked to end.
    bool frame();
    // Frames until end() or a quit event.
    void run();
    // Asks the loop to end after the current frame.
    void end() { ending_ = true; }
    bool isEnding() const { return ending_; }

    // Draws the running scene now if it changed since the last frame drawn; true when it drew.
    bool drawIfChanged();
    void requestRedraw() { redraw_.set = true; }
    // Clears the window to the clear colour and shows it, with no scene drawn: not a frame drawn.
    void clearWindow();
    // Sends the drawing queued so far to GL now.
    void forceRender() { renderer_->flush(); }

    Window& window() { return window_; }
    Renderer& renderer() { return *renderer_; }
    TextureCache& textures() { return textures_; }
    // The fonts and glyph atlas that every label shares; made on first use.
    const std::shared_ptr<TextSystem>& text();
    ImageLoader& imageLoader() { return loader_; }
    // File writes off the main thread (save slots); their outcomes come back at each frame.
    base::BackgroundWriter& writer() { return writer_; }
    ActionManager& actions() { return actions_; }
    uint64_t framesRun() const { return framesRun_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    void setClearColor(Color4F c) { clear_ = c; }
    // Texture pixels per design point; pictures are drawn at their own size.
    float contentScaleFactor() const { return 1.0f; }

private:
    void pollEvents();
    Window& window_;
    std::unique_ptr<Renderer> renderer_;
    TextureCache textures_;
    std::shared_ptr<TextSystem> text_;
    ImageLoader loader_;
    base::BackgroundWriter writer_;
    ActionManager actions_;
    RedrawFlag redraw_;
    InputDispatcher input_;
    std::unique_ptr<InputTranslator> translator_;
    Node::Ptr scene_;
    std::function<void(float)> tick_;
    double interval_ = 1.0 / 60.0;
    bool fixedStep_ = false;
    bool ending_ = false;
    uint64_t lastCounter_ = 0;
    uint64_t framesRun_ = 0, framesDrawn_ = 0;
    Color4F clear_{0, 0, 0, 1};
};

}  // namespace engine
