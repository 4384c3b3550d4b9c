#include "api/SlotPicture.h"

#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "api/Api.h"
#include "api/SaveStore.h"
#include "base/BackgroundWriter.h"
#include "base/Log.h"
#include "engine/Director.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureCache.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"

namespace kova {
namespace {

// 64 MiB (67,108,864 bytes) of file content; the size after decoding is not bounded by it.
constexpr std::size_t kPictureLimit = 64u << 20;

// One pixel of the stand-in's colour, stretched over the screen's size.
engine::Image standInImage() {
    engine::Image img;
    img.width = img.height = 1;
    img.pixels = {48, 48, 56, 255};
    return img;
}

// save/3/a.png becomes save/3 and a.png; without a slash both halves are the whole path, as npos +
// 1 wraps to 0.
std::pair<std::string, std::string> split(const std::string& path) {
    const size_t slash = path.rfind('/');
    return {path.substr(0, slash), path.substr(slash + 1)};
}

std::shared_ptr<StoreFolder> openFolder(Api& api, const std::string& path) {
    // Waits for queued writes, so a picture saved just before is on disk when it is read.
    api.director().writer().wait();
    auto folder = std::make_shared<StoreFolder>(api.files().writablePath(), split(path).first);
    if (folder->isOpen()) return folder;
    // A folder that does not exist is passed over silently; other failures are logged.
    if (!folder->absent()) base::logLine("slot picture " + path + ": " + folder->error() + "; nothing shown");
    return nullptr;
}

// The picture's bytes when they decode, else nothing after a printed line.
std::optional<std::string> readPicture(const StoreFolder& folder, const std::string& path,
                                       std::optional<engine::Image>* decoded) {
    StoreFile f = folder.read(split(path).second, kPictureLimit);
    std::string why;
    switch (f.status) {
        case StoreFile::Status::Read: {
            const auto* data = reinterpret_cast<const uint8_t*>(f.bytes.data());
            auto image = engine::decodeImage(std::span<const uint8_t>(data, f.bytes.size()), why);
            if (!image) break;
            if (decoded) *decoded = std::move(image);
            return std::move(f.bytes);
        }
        case StoreFile::Status::Absent: why = "missing"; break;
        case StoreFile::Status::TooLarge: why = "too large"; break;
        case StoreFile::Status::Unreadable: why = "not a plain file"; break;
    }
    base::logLine("slot picture " + path + ": " + why + "; a stand-in is shown");
    return std::nullopt;
}

}  // namespace

// The slash is part of the test: save/1/a.png matches, saves/a.png does not.
bool inSaveStore(std::string_view path) { return path.starts_with("save/"); }

SlotPicture slotPicture(Api& api, const std::string& path) {
    auto folder = openFolder(api, path);
    if (!folder) return {};
    engine::TextureCache& cache = api.director().textures();
    const std::string key = api.files().writablePath() + (api.files().writablePath().ends_with('/') ? "" : "/") + path;
    if (auto t = cache.find(key)) return {std::move(t), false};
    std::optional<engine::Image> image;
    if (readPicture(*folder, path, &image) && image) return {cache.add(key, engine::Texture::fromImage(std::move(*image))), false};
    // Not put in the cache, so the next call tries the file again.
    return {engine::Texture::fromImage(standInImage()), true};
}

std::shared_ptr<engine::Sprite> slotPictureInBackground(Api& api, const std::string& path) {
    auto folder = openFolder(api, path);
    if (!folder) return nullptr;
    // Decoded once here to tell a damaged picture, and again by the loader.
    auto source = [folder, path]() -> std::optional<std::vector<uint8_t>> {
        // The captured folder keeps its descriptor open for as long as this closure lives.
        auto bytes = readPicture(*folder, path, nullptr);
        if (bytes) return std::vector<uint8_t>(bytes->begin(), bytes->end());
        return engine::encodePng(standInImage());
    };
    const engine::Size screen{static_cast<float>(api.WIN_WIDTH), static_cast<float>(api.WIN_HEIGHT)};
    return engine::Sprite::createAsync(api.director().imageLoader(), path, std::move(source), screen);
}

}  // namespace kova
