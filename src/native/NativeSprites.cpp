/*
 * Chooses where a sprite's picture comes from and hands the loading to the engine, next to two
 * calls passed straight on to it. The source is settled on the calling thread: a regular file on
 * disk wins, and the zip archive is tried only without one. A missing entry or an archive that
 * will not open is therefore reported before a sprite exists.
 */
#include "native/NativeSprites.h"

#include "base/Log.h"

#include <cstdio>
#include <filesystem>

#include "engine/Director.h"
#include "engine/scene/Sprite.h"
#include "native/ZipEntry.h"

namespace native {

void updateBlend(engine::Sprite& sprite) { sprite.resetBlendFunc(); }

std::shared_ptr<engine::Sprite> CreateSpriteAsync(engine::Director& director, const std::string& file,
                                                  const std::string& archive, const std::string& password,
                                                  std::optional<engine::Size> presetSize) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec))
        return engine::Sprite::createAsync(director.textures(), director.imageLoader(), file, presetSize);
    if (archive.empty()) {
        base::logf("picture %s cannot be loaded: no such file\n", file.c_str());
        return nullptr;
    }
    std::string label = file + " in " + archive, error;
    // Only a trial opening; the full read waits for the reader below, which can still fail, for
    // instance on damaged data.
    if (!zipEntryOpens(archive, file, password, error)) {
        base::logf("picture %s cannot be loaded: %s\n", label.c_str(), error.c_str());
        return nullptr;
    }
    // Captures copies, since the reader may run after this call has returned and its reference
    // parameters are gone.
    auto read = [archive, file, password]() -> std::optional<std::vector<uint8_t>> {
        std::string why;
        auto bytes = readZipEntry(archive, file, password, why);
        if (!bytes) base::logf("picture %s in %s: %s\n", file.c_str(), archive.c_str(), why.c_str());
        return bytes;
    };
    return engine::Sprite::createAsync(director.imageLoader(), label, read, presetSize);
}

void forceRender(engine::Director& director) { director.forceRender(); }

}  // namespace native
