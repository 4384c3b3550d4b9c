/*
 * Renders the director's running scene into an offscreen target of the design size, rounded to
 * whole pixels, and saves that as a PNG.
 */
#include "boot/headless/PlayerScreenshot.h"

#include <cmath>

#include "engine/Director.h"
#include "engine/gfx/Mat4.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Window.h"

namespace boot {

std::optional<std::string> saveScreenshot(engine::Director& director, const std::string& path) {
    engine::Size design = director.window().designSize();
    const int w = static_cast<int>(std::lround(design.width)), h = static_cast<int>(std::lround(design.height));
    auto target = engine::RenderTarget::create(w, h);
    if (!target) return std::string("no offscreen target of ") + std::to_string(w) + "x" + std::to_string(h);
    // Cleared to opaque black first, so with no running scene the call still saves a plain black
    // picture instead of failing.
    target->begin(director.renderer(), {0, 0, 0, 1});
    if (engine::Node* scene = director.runningScene()) scene->visit(director.renderer(), engine::Mat4::identity());
    target->end(director.renderer());
    std::string error;
    if (!target->savePng(path, error)) return error;
    return std::nullopt;
}

}  // namespace boot
