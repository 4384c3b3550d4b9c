/*
 * Finds the source of a picture, loads it at once or in the background and shows it through an
 * engine sprite. create handles three cases: a picture of the save store, a logical path that
 * pictureFile resolves, and a ready texture. Archived pictures are kept in the texture cache under
 * archivedKey, which preloading and both ways of loading share, so a picture decoded early is
 * found again later. setSprite has a lookup order of its own and leaves `path` alone, so serialize
 * writes the picture given at creation.
 */
#include "api/nodes/Sprite.h"

#include <algorithm>
#include <string_view>

#include "api/Api.h"
#include "api/ScriptPath.h"
#include "api/SlotPicture.h"
#include "api/nodes/BlendModes.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/NodeRecordLists.h"
#include "engine/Director.h"
#include "engine/gfx/Texture.h"
#include "engine/image/DecodePool.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "native/JsonText.h"
#include "native/NativeSprites.h"
#include "native/ZipArchives.h"

namespace kova {
namespace {

// The file of a logical picture by precedence, or none. A path that is not safe is refused before
// any file is asked for.
std::optional<std::string> pictureFile(Api& api, const std::string& path) {
    auto writable = joinInside(api.files().writablePath(), path, "Sprite");
    if (!writable) return std::nullopt;
    // For "a.png" the order is the writable folder's a.png, then a.png itself while the resource
    // archive is not there as a file, then the manifest's entry for image/a.png.
    FileExistence& exists = api.exists();
    if (exists(*writable)) return writable;
    if (exists(path) && !exists(native::kResourceArchive)) return path;
    // Given back without asking whether the file is on disk; the loaders ask, and turn to the
    // archives when it is not.
    return api.FILES.lookup("image/" + path);
}

// Where the file was found when its existence was first asked; the name itself when it was not.
std::string onDisk(Api& api, const std::string& file) {
    const std::string& full = api.exists().where(file);
    return full.empty() ? file : full;
}

std::optional<engine::Size> manifestSize(Api& api, const std::string& path) {
    // The name with the image/ prefix wins when the manifest lists both.
    auto size = api.IMAGES.lookup("image/" + path);
    if (!size) size = api.IMAGES.lookup(path);
    if (!size) return std::nullopt;
    return engine::Size{static_cast<float>(size->w), static_cast<float>(size->h)};
}

// The texture cache's name for a picture read out of the archives, which has no file of its own.
std::string archivedKey(const std::string& entry) { return "zip:" + entry; }

std::shared_ptr<engine::Sprite> loadAtOnce(Api& api, const std::string& path, const std::string& file) {
    auto& cache = api.director().textures();
    if (api.exists()(file)) {
        auto sprite = engine::Sprite::createFromFile(cache, onDisk(api, file));
        // A file that is there but gives no picture ends the load here; the archives are not tried
        // after it.
        return sprite->empty() ? nullptr : sprite;
    }
    // The key is made from the resolved file, while the archives are asked by the logical path.
    // preloadFrom uses the same pair, so what it put into the cache is found here; a different key
    // would mean reading the picture a second time.
    if (auto texture = cache.find(archivedKey(file))) return engine::Sprite::createWithTexture(texture);
    auto sprite = api.getSpriteFromZips(path);
    if (sprite && sprite->texture()) cache.add(archivedKey(file), sprite->texture());
    return sprite;
}

std::shared_ptr<engine::Sprite> loadInBackground(Api& api, const std::string& file,
                                                 std::optional<engine::Size> presetSize) {
    const bool onDiskToo = api.exists()(file);
    // A picture read at once before ("이미지로딩") is shown from the cache without waiting.
    if (!onDiskToo)
        if (auto texture = api.director().textures().find(archivedKey(file))) {
            auto sprite = engine::Sprite::createWithTexture(texture);
            // The preset size is applied here too, so that a picture found in the cache gets the
            // same size as one still loading.
            if (presetSize) sprite->setContentSize(*presetSize);
            return sprite;
        }
    // The resource archive is named as a source only while FindZip lists it.
    const bool archived =
        std::find(api.FindZip.begin(), api.FindZip.end(), native::kResourceArchive) != api.FindZip.end();
    const std::string archive = archived ? api.zipArchives().pathOf(native::kResourceArchive) : std::string();
    // A file that is not on disk is the archive's entry of that name.
    const std::string source = onDiskToo ? onDisk(api, file) : file;
    return native::CreateSpriteAsync(api.director(), source, archive, api.password, presetSize);
}

void preloadFrom(Api& api, const std::string& path, const std::string& file) {
    auto& cache = api.director().textures();
    if (api.exists()(file)) {
        cache.preloadFile(onDisk(api, file));
        return;
    }
    // The reader is made now and captured by value, because the job may run after this call has
    // returned, when the references to the path and the file name could be dead. When the reader
    // gives no bytes, the result holds no image.
    cache.preload(archivedKey(file), [read = api.pictureReaderFromZips(path)] {
        engine::DecodedImage d;
        if (auto bytes = read()) d.image = engine::decodeImage(*bytes, d.error);
        return d;
    });
}

}  // namespace

void Sprite::preload(Api& api, std::string id, const std::string& picture) {
    // The sprite made here is dropped at once; the call serves only to have the slot's picture
    // read.
    if (inSaveStore(picture)) {
        create(api, std::move(id), picture, std::nullopt, true);
        return;
    }
    // It takes its draw order as every node made does.
    Sprite(api, std::move(id)).initialize();
    // A path with no source found is passed over without a load.
    if (auto file = pictureFile(api, picture)) preloadFrom(api, picture, *file);
}

std::shared_ptr<Sprite> Sprite::create(Api& api, std::string id, Picture picture, std::optional<std::string> hover,
                                       bool atOnce) {
    auto s = std::make_shared<Sprite>(api, std::move(id));
    s->type = "Sprite";
    s->path = std::move(picture);
    s->overoll = std::move(hover);
    s->initialize();

    std::shared_ptr<engine::Sprite> sprite;
    std::optional<engine::Size> presetSize;
    if (const auto* logical = std::get_if<std::string>(&s->path); logical && inSaveStore(*logical)) {
        // Only the slot's own file is its picture: no packaged, archived or listed file of the same
        // name stands in for it.
        if (!acceptScriptPath(*logical, "Sprite")) return nullptr;
        const engine::Size screen{static_cast<float>(api.WIN_WIDTH), static_cast<float>(api.WIN_HEIGHT)};
        if (atOnce) {
            SlotPicture shown = slotPicture(api, *logical);
            if (shown.texture) sprite = engine::Sprite::createWithTexture(shown.texture);
            if (shown.standIn) presetSize = screen;
        } else {
            sprite = slotPictureInBackground(api, *logical);
            presetSize = screen;
        }
    } else if (logical) {
        // No acceptScriptPath here, as pictureFile does its own path check through joinInside.
        auto file = pictureFile(api, *logical);
        if (!file) return nullptr;
        if (atOnce) {
            sprite = loadAtOnce(api, *logical, *file);
        } else {
            // With a manifest entry of 200 by 100 the node has that size before its picture
            // arrives. Without an entry no size is preset.
            presetSize = manifestSize(api, *logical);
            sprite = loadInBackground(api, *file, presetSize);
        }
    } else if (const auto& texture = std::get<std::shared_ptr<engine::Texture>>(s->path)) {
        sprite = engine::Sprite::createWithTexture(texture);
    }
    // Also reached with a null texture given as the picture, for which no sprite was made above.
    if (!sprite) return nullptr;

    sprite->setCascadeColorEnabled(true);
    s->node = std::move(sprite);
    if (presetSize) s->setContentSize(presetSize->width, presetSize->height);
    s->linkEngineObject();
    s->setPosition(0.0, 0.0);
    s->initEventHandler();
    return s;
}

std::shared_ptr<Node> Sprite::gen(Api& api, const nlohmann::json& r) {
    auto picture = record::text(r, "path");
    if (!picture) return nullptr;
    auto s = create(api, record::text(r, "id").value_or(""), *picture, record::text(r, "overoll"), true);
    if (!s) return nullptr;
    s->OverrideDefault(r);
    if (auto c = record::color(r, "color")) s->setColor((*c)[0], (*c)[1], (*c)[2]);
    // Assigned without a test, so a record without the key leaves no connect label.
    s->connect = record::text(r, "connect");
    return s;
}

engine::Sprite* Sprite::sprite() const { return dynamic_cast<engine::Sprite*>(node.get()); }

void Sprite::setSprite(const std::string& image) {
    engine::Sprite* shown = sprite();
    // An isExited that was never set counts as not exited.
    if (isExited.value_or(false) || !shown) return;
    if (!acceptScriptPath(image, "setSprite")) return;
    Api& a = api();
    FileExistence& exists = a.exists();
    auto& cache = a.director().textures();
    std::shared_ptr<engine::Texture> texture;
    if (inSaveStore(image)) {
        SlotPicture picture = slotPicture(a, image);
        if (picture.texture && picture.standIn) {
            shown->setTexture(std::move(picture.texture));
            shown->setContentSize({static_cast<float>(a.WIN_WIDTH), static_cast<float>(a.WIN_HEIGHT)});
            return;
        }
        // A slot picture has no other source: when there is no texture, the lookups below are not
        // tried and the old picture stays.
        texture = std::move(picture.texture);
    } else if (auto file = a.FILES.lookup("image/" + image); file && exists(*file)) texture = cache.get(onDisk(a, *file));
    else if (exists(image)) texture = cache.get(onDisk(a, image));
    else if (auto fromArchive = a.getSpriteFromZips(image)) texture = fromArchive->texture();
    if (texture) shown->setTexture(std::move(texture));
}

unsigned Sprite::getTextureName() const {
    engine::Sprite* shown = sprite();
    // Also 0 while the sprite has no texture.
    if (isExited.value_or(false) || !shown || !shown->texture()) return 0;
    return shown->texture()->id();
}

void Sprite::setAntiAlias(bool smooth) {
    if (engine::Sprite* shown = sprite())
        shown->setTextureFilter(smooth ? engine::TextureFilter::Linear : engine::TextureFilter::Nearest);
}

void Sprite::setFlippedY(bool flag) {
    if (engine::Sprite* shown = sprite()) shown->setFlippedY(flag);
}

void Sprite::applyBlendMode(const std::string& name) {
    if (engine::Sprite* shown = sprite()) applyBlendModeTo(*shown, name);
}

nlohmann::json Sprite::serialize() const {
    nlohmann::json j = Node::serialize();
    // A sprite made from a texture has no path to write, and gen gives null for a record without
    // one.
    if (const auto* logical = std::get_if<std::string>(&path)) j["path"] = native::textToJson(*logical);
    if (overoll) j["overoll"] = native::textToJson(*overoll);
    return j;
}

}  // namespace kova
