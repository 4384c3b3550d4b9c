/*
 * Draws the current scene into an offscreen target and hands it out as a sprite, a PNG file or raw
 * pixels. Both entry points hide the excluded nodes through a LeftOut object, whose lifetime must
 * cover the drawing.
 */
#include "api/media/ScreenShot.h"

#include <memory>
#include <vector>

#include "api/Api.h"
#include "api/Scene.h"
#include "api/ScriptPath.h"
#include "api/nodes/Node.h"
#include "api/nodes/Sprite.h"
#include "base/Log.h"
#include "engine/Director.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/image/PngWriter.h"
#include "engine/platform/FileUtils.h"
#include "native/NativeSprites.h"

namespace kova {
namespace {

constexpr const char* kWhat = "takeScreenShot";

// The nodes kept out of screenshots, hidden while one is taken.
class LeftOut {
public:
    // Only nodes that are visible now are recorded, so the destructor does not reveal one that was
    // hidden before.
    explicit LeftOut(Api& api) {
        for (const auto& node : api._regist_.Display.values())
            if (!node->includeScreenShot && node->isVisible()) {
                node->setVisible(false);
                hidden_.push_back(node);
            }
    }
    ~LeftOut() {
        for (const auto& node : hidden_) node->setVisible(true);
    }
    // A copy would show the same nodes a second time, possibly while the original still needs them
    // hidden.
    LeftOut(const LeftOut&) = delete;
    LeftOut& operator=(const LeftOut&) = delete;

private:
    std::vector<std::shared_ptr<Node>> hidden_;
};

// The scene drawn at the design size on black into a target of its own; none when the target
// cannot be made.
std::unique_ptr<engine::RenderTarget> drawScene(Api& api) {
    engine::Director& director = api.director();
    auto target = engine::RenderTarget::create(api.WIN_WIDTH, api.WIN_HEIGHT);
    if (!target) return nullptr;
    target->begin(director.renderer(), {0, 0, 0, 1});
    // Without a scene the target is still made and stays plain black.
    if (const auto& scene = api.scene()) scene->visit();
    target->end(director.renderer());
    native::forceRender(director);
    return target;
}

void write(const engine::RenderTarget& target, const std::string& file, const std::string& path) {
    std::string error;
    if (!engine::savePngAtLevel(target.readPixels(), file, engine::kPngFastest, error))
        base::logLine(std::string(kWhat) + ": " + path + " was not written: " + error);
}

}  // namespace

void takeScreenShot(Api& api, const ScreenShotCallback& callback, const std::optional<std::string>& path) {
    engine::Director& director = api.director();
    std::shared_ptr<Sprite> screenshot;
    std::optional<std::string> file;
    {
        // This block ends the hiding before the callback runs, so the callback finds the nodes
        // visible again.
        const LeftOut leftOut(api);
        if (auto target = drawScene(api)) {
            screenshot = Sprite::create(api, "ScreenShot", target->texture());
            if (screenshot) {
                screenshot->setPosition(api.WIN_WIDTH / 2.0, api.WIN_HEIGHT / 2.0);
                screenshot->setFlippedY(true);
            }
            if (path) {
                file = joinInside(api.files().writablePath(), *path, kWhat);
                // A path that joinInside turns down writes no file, but the sprite is still
                // delivered.
                if (file) write(*target, *file, *path);
            }
            native::forceRender(director);
        }
    }
    // A texture cached from an earlier file of this name would hide the new picture from later
    // loads.
    if (file) director.textures().remove(*file);
    // The sprite is null when the target could not be made, so callbacks must allow for that.
    if (callback) callback(std::move(screenshot));
}

std::optional<engine::Image> screenPixels(Api& api) {
    const LeftOut leftOut(api);
    auto target = drawScene(api);
    if (!target) return std::nullopt;
    // The pixels are read out before the target, local to this function, is destroyed.
    engine::Image pixels = target->readPixels();
    native::forceRender(api.director());
    return pixels;
}

}  // namespace kova
