/*
 * Runs the engine's main loop over one scene. Each frame works out a time step, takes in events,
 * collects finished loads and writes, calls the tick, advances the actions and then draws. Drawing
 * depends on redraw_, a flag shared with the scene and set here by a scene change or a window
 * event, so an unchanged frame presents nothing.
 */
#include "engine/Director.h"

#include <SDL.h>

#include <algorithm>

#include "engine/gfx/Window.h"
#include "engine/platform/detail/InputTranslator.h"
#include "engine/text/TextSystem.h"

namespace engine {

namespace {

// An empty window size is not taken over; the mapping then keeps its default window size.
DesignMapping mappingFor(const Window& window) {
    Size ws = window.windowSize(), design = window.designSize();
    DesignMapping m;
    if (ws.width > 0 && ws.height > 0) {
        m.windowWidth = ws.width;
        m.windowHeight = ws.height;
    }
    m.designWidth = design.width;
    m.designHeight = design.height;
    return m;
}

}  // namespace

Director::Director(Window& window)
    : window_(window),
      renderer_(std::make_unique<Renderer>()),
      translator_(std::make_unique<InputTranslator>(mappingFor(window))) {
    redraw_.actions = &actions_;
}

Director::~Director() {
    // The scene leaves while the renderer and the other members still exist.
    if (scene_) scene_->leaveScene(true);
    scene_.reset();
}

const std::shared_ptr<TextSystem>& Director::text() {
    if (!text_) text_ = std::make_shared<TextSystem>();
    return text_;
}

void Director::runScene(Node::Ptr scene) {
    // The old scene is held locally, so scene_ already names the new one while the old one leaves.
    // A null scene just ends the current one.
    Node::Ptr old = std::move(scene_);
    scene_ = std::move(scene);
    if (old) old->leaveScene(true);
    if (scene_) {
        if (scene_->contentSize() == Size{}) scene_->setContentSize(window_.designSize());
        scene_->enterScene(&redraw_);
    }
    redraw_.set = true;
}

void Director::pollEvents() {
    // The window size follows its size events; the design size may have been set since.
    DesignMapping mapping = translator_->mapping();
    mapping.designWidth = window_.designSize().width;
    mapping.designHeight = window_.designSize().height;
    translator_->setMapping(mapping);
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        if (ev.type == SDL_QUIT) ending_ = true;
        if (ev.type == SDL_WINDOWEVENT &&
            (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
            redraw_.set = true;
        translator_->translate(ev, input_);
    }
}

bool Director::frame() {
    uint64_t now = SDL_GetPerformanceCounter();
    // The first frame and fixed-step mode use the nominal interval; otherwise the measured time
    // counts, so a stall of 3 s advances the game by 0.25 s.
    double dt = interval_;
    if (!fixedStep_ && lastCounter_ != 0) {
        dt = static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
        // A stall (a debugger, a slow load) does not fast-forward the game.
        dt = std::min(dt, 0.25);
    }
    lastCounter_ = now;

    // Input and finished work come before the tick, and drawing comes last, so their changes show
    // in the same frame.
    pollEvents();
    loader_.pollCompleted();
    writer_.poll();
    if (tick_) tick_(static_cast<float>(dt));
    actions_.update(static_cast<float>(dt));
    drawIfChanged();
    ++framesRun_;
    return !ending_;
}

void Director::run() {
    ending_ = false;
    while (!ending_) {
        uint64_t start = SDL_GetPerformanceCounter();
        if (!frame()) break;
        if (fixedStep_) continue;
        double spent = static_cast<double>(SDL_GetPerformanceCounter() - start) /
                       static_cast<double>(SDL_GetPerformanceFrequency());
        double rest = interval_ - spent;
        // The cast drops the fraction: 10.67 ms left waits 10.
        if (rest > 0) SDL_Delay(static_cast<Uint32>(rest * 1000.0));
    }
}

bool Director::drawIfChanged() {
    if (!redraw_.set) return false;
    // Cleared before the visit, so a change made while drawing asks for another frame.
    redraw_.set = false;
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    renderer_->beginScreen(w, h, window_.designSize(), clear_);
    if (scene_) scene_->visit(*renderer_, Mat4::identity());
    renderer_->flush();
    window_.present();
    ++framesDrawn_;
    return true;
}

// Leaves redraw_ alone, so the scene comes back only once something requests a redraw.
void Director::clearWindow() {
    int w = 0, h = 0;
    window_.drawableSize(w, h);
    renderer_->beginScreen(w, h, window_.designSize(), clear_);
    renderer_->flush();
    window_.present();
}

}  // namespace engine
