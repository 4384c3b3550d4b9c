/*
 * Resolves archive names to files, reads entries through readZipEntry and turns them into sprites,
 * background readers or temporary files. A failed read is followed by a second look at the
 * archive, which separates a plain miss, kept silent, from a real failure, which is logged. The
 * name map is filled by COPYVBK, so a name resolved before that call stands for itself.
 */
#include "native/ZipArchives.h"

#include <zip.h>

#include "base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "native/ZipEntry.h"

namespace native {
namespace {

// Whether the archive opens and lacks the entry (its headers only).
bool archiveLacks(const std::string& path, const std::string& entry) {
    int code = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    // An archive that cannot be opened does not count as lacking the entry, so the callers log the
    // error instead of passing over it.
    if (!zip) return false;
    bool lacks = zip_name_locate(zip, entry.c_str(), 0) < 0;
    zip_discard(zip);
    return lacks;
}

}  // namespace

ZipArchives::ZipArchives(std::string tempParent) : tempParent_(std::move(tempParent)) {}

// Destroying folder_ deletes the copies, so paths from extractZipTempFile end with this object.
ZipArchives::~ZipArchives() = default;

bool ZipArchives::COPYVBK(const engine::FileUtils& files) {
    std::string path = files.fullPathForFilename(kResourceArchive);
    // A failed search leaves a mapping from an earlier call in place.
    if (path.empty()) return false;
    paths_[kResourceArchive] = path;
    return true;
}

std::string ZipArchives::pathOf(const std::string& archive) const {
    auto it = paths_.find(archive);
    return it == paths_.end() ? archive : it->second;
}

std::optional<std::vector<uint8_t>> ZipArchives::read(const std::string& archive, const std::string& entry,
                                                      const std::string& password) {
    const std::string path = pathOf(archive);
    std::string error;
    auto bytes = readZipEntry(path, entry, password, error);
    if (bytes) return bytes;
    // An archive without the entry is an ordinary miss: the next archive of the list may hold it.
    if (archiveLacks(path, entry)) return std::nullopt;
    base::logf("entry %s of archive %s cannot be read: %s\n", entry.c_str(), archive.c_str(), error.c_str());
    return std::nullopt;
}

ZipArchives::EntryReader ZipArchives::entryReader(const std::vector<std::string>& archives, const std::string& entry,
                                                  const std::string& password) const {
    // Names are resolved now, on the calling thread, so the reader does not touch paths_ later; a
    // COPYVBK made afterwards does not change it.
    std::vector<std::pair<std::string, std::string>> named;  // name, file
    for (const std::string& archive : archives) named.emplace_back(archive, pathOf(archive));
    return [named, entry, password]() -> std::optional<std::vector<uint8_t>> {
        for (const auto& [archive, path] : named) {
            std::string error;
            // Any failure, not only a miss, moves on to the next archive; with two archives where
            // the first is damaged, the second can still supply the entry.
            if (auto bytes = readZipEntry(path, entry, password, error)) return bytes;
            if (!archiveLacks(path, entry))
                base::logf("entry %s of archive %s cannot be read: %s\n", entry.c_str(), archive.c_str(), error.c_str());
        }
        return std::nullopt;
    };
}

std::shared_ptr<engine::Sprite> ZipArchives::loadSpriteFromZip(const std::string& archive, const std::string& entry,
                                                               const std::string& password) {
    auto bytes = read(archive, entry, password);
    if (!bytes) return nullptr;
    auto sprite = engine::Sprite::createFromBytes(*bytes, entry + " in " + archive);
    // Bytes that gave no picture are reported as no sprite, the same as a failed read.
    if (sprite->empty()) return nullptr;
    return sprite;
}

std::optional<std::string> ZipArchives::extractZipTempFile(const std::string& archive, const std::string& entry,
                                                           const std::string& password) {
    // Keyed by the resolved file, so two names that stand for one archive share a copy.
    auto key = std::make_pair(pathOf(archive), entry);
    if (auto it = copies_.find(key); it != copies_.end()) return it->second;
    auto bytes = read(archive, entry, password);
    if (!bytes) return std::nullopt;
    std::string error;
    // Made at the first copy. If that fails, folder_ stays null and the next call tries again.
    if (!folder_) folder_ = PrivateFolder::create("kova-entries-", tempParent_, error);
    std::optional<std::string> file;
    // The copy keeps the entry's extension when it is a plain one: "snd/a.ogg" gives a random name
    // ending in ".ogg".
    if (folder_) file = folder_->writeNewFile(*bytes, plainExtension(entry), error);
    if (!file) {
        base::logf("entry %s of archive %s cannot be copied: %s\n", entry.c_str(), archive.c_str(), error.c_str());
        return std::nullopt;
    }
    // Recorded only after a complete write, so a failed copy is tried again at the next request.
    copies_.emplace(std::move(key), *file);
    return file;
}

}  // namespace native
