/*
 * Draws the current scene into an off-screen target of the window's size, with nodes that opt out
 * hidden meanwhile. takeScreenShot wraps the result in a sprite for a callback and can also write
 * a PNG; screenPixels returns the pixels directly. Both keep the same order: hide, draw, force a
 * render, use the target, show the hidden nodes again.
 */
#include "api/ScreenShot.h"

#include <vector>

#include "api/Api.h"
#include "api/Node.h"
#include "api/Scene.h"
#include "api/ScriptPath.h"
#include "api/Sprite.h"
#include "base/Log.h"
#include "engine/gfx/Director.h"
#include "engine/gfx/PngWriter.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/platform/FileUtils.h"
#include "native/NativeSprites.h"

namespace kova {
namespace {

constexpr const char* kWhat = "takeScreenShot";

// Returns just the nodes it hid itself, so showing them again leaves nodes that were already
// invisible alone.
std::vector<std::shared_ptr<Node>> hideLeftOut(Api& api) {
    std::vector<std::shared_ptr<Node>> hidden;
    for (const auto& node : api._regist_.Display.values())
        if (!node->includeScreenShot && node->isVisible()) {
            node->setVisible(false);
            hidden.push_back(node);
        }
    return hidden;
}

void write(const engine::RenderTarget& target, const std::string& file, const std::string& path) {
    std::string error;
    if (!engine::savePngAtLevel(target.readPixels(), file, engine::kPngFastest, error))
        base::logLine(std::string(kWhat) + ": " + path + " was not written: " + error);
}

}  // namespace

void takeScreenShot(Api& api, const ScreenShotCallback& callback, const std::optional<std::string>& path) {
    const std::vector<std::shared_ptr<Node>> hidden = hideLeftOut(api);

    engine::Director& director = api.director();
    std::shared_ptr<Sprite> screenshot;
    std::optional<std::string> file;
    if (auto target = engine::RenderTarget::create(api.WIN_WIDTH, api.WIN_HEIGHT)) {
        target->begin(director.renderer(), {0, 0, 0, 1});
        if (const auto& scene = api.scene()) scene->visit();
        target->end(director.renderer());
        native::forceRender(director);

        screenshot = Sprite::create(api, "ScreenShot", target->texture());
        if (screenshot) {
            screenshot->setPosition(api.WIN_WIDTH / 2.0, api.WIN_HEIGHT / 2.0);
            screenshot->setFlippedY(true);
        }
        if (path) {
            // A refused path leaves file empty: nothing is written and no cached texture is
            // dropped, but the sprite still reaches the callback.
            file = joinInside(api.files().writablePath(), *path, kWhat);
            if (file) write(*target, *file, *path);
        }
        native::forceRender(director);
    }

    // Placed outside the target block, so the nodes come back also when no target could be made.
    for (const auto& node : hidden) node->setVisible(true);
    // A texture cached under this file name could show the earlier picture after the overwrite.
    if (file) director.textures().remove(*file);
    // Receives null when the target or the sprite could not be made.
    if (callback) callback(std::move(screenshot));
}

// The result is empty when no target could be made.
std::optional<engine::Image> screenPixels(Api& api) {
    const std::vector<std::shared_ptr<Node>> hidden = hideLeftOut(api);
    engine::Director& director = api.director();
    std::optional<engine::Image> pixels;
    if (auto target = engine::RenderTarget::create(api.WIN_WIDTH, api.WIN_HEIGHT)) {
        target->begin(director.renderer(), {0, 0, 0, 1});
        if (const auto& scene = api.scene()) scene->visit();
        target->end(director.renderer());
        native::forceRender(director);
        pixels = target->readPixels();
        native::forceRender(director);
    }
    for (const auto& node : hidden) node->setVisible(true);
    return pixels;
}

}  // namespace kova
