/*
 * Prepares the resource archive at start and then looks up pictures and files in the listed
 * archives, all with the one password kept in the Api.
 */
#include "api/media/Archives.h"

#include "api/Api.h"
#include "base/Utf8.h"
#include "engine/scene/Sprite.h"
#include "native/ZipArchives.h"

namespace kova {

namespace {
constexpr size_t kPasswordLength = 11;
}

void setUpArchives(Api& api, const std::optional<std::string>& passwordModuleText) {
    if (!passwordModuleText) return;
    const std::string& text = *passwordModuleText;
    // The limit counts characters, so the cut never falls inside a multi-byte one. The password
    // stays set even if a step below returns early.
    api.password = text.substr(0, base::utf8PrefixBytes(text, kPasswordLength));
    if (!api.exists()(native::kResourceArchive)) return;
    // Only an archive that passed this step is listed, so the lookups never try one that failed
    // it.
    if (!api.zipArchives().COPYVBK(api.files())) return;
    api.FindZip.push_back(native::kResourceArchive);
}

native::ZipArchives& Api::zipArchives() {
    if (!zipArchives_) zipArchives_ = std::make_shared<native::ZipArchives>();
    return *zipArchives_;
}

namespace {

// "a.png" is looked up as "image/a.png", and that key itself is the entry name when FILES has no
// other.
std::string pictureEntry(const Api& api, const std::string& logicalPath) {
    const std::string key = "image/" + logicalPath;
    return api.FILES.lookup(key).value_or(key);
}

}  // namespace

std::function<std::optional<std::vector<uint8_t>>()> Api::pictureReaderFromZips(const std::string& logicalPath) {
    return zipArchives().entryReader(FindZip, pictureEntry(*this, logicalPath), password);
}

std::shared_ptr<engine::Sprite> Api::getSpriteFromZips(const std::string& logicalPath) {
    const std::string entry = pictureEntry(*this, logicalPath);
    // Archives are tried in list order and the first that yields a sprite wins.
    for (const std::string& archive : FindZip)
        if (auto sprite = zipArchives().loadSpriteFromZip(archive, entry, password)) return sprite;
    return nullptr;
}

std::optional<std::string> Api::copyFileFromZips(const std::string& packagedPath) {
    for (const std::string& archive : FindZip)
        if (auto file = zipArchives().extractZipTempFile(archive, packagedPath, password)) return file;
    return std::nullopt;
}

}  // namespace kova
