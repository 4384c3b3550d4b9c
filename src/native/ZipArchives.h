#pragma once
// The archive operations of the native utility module: password zip archives opened by name,
// pictures read from their entries, and entries copied into temporary files that the audio engine
// can open. Messages name the archive and the entry, never the password. Main thread only, but for
// what an entry reader does.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "native/PrivateFolder.h"

namespace engine {
class FileUtils;
class Sprite;
}  // namespace engine

namespace native {

// The name under which the game's own archive is known.
inline constexpr const char* kResourceArchive = "res.vbk";

class ZipArchives {
public:
    // Temporary copies go into a private folder made under tempParent (the system temporary folder
    // when empty) at the first copy; the folder and the copies go with this object.
    explicit ZipArchives(std::string tempParent = "");
    ~ZipArchives();
    ZipArchives(const ZipArchives&) = delete;
    ZipArchives& operator=(const ZipArchives&) = delete;

    // Makes "res.vbk" openable under that name: the packaged file is found through the file
    // utilities' search (it is on disk already, so nothing needs copying). False when there is none.
    bool COPYVBK(const engine::FileUtils& files);
    // The file that an archive name stands for: the one COPYVBK found, else the name itself.
    std::string pathOf(const std::string& archive) const;

    // The picture of the entry as a sprite; none when the archive has no such entry, or (printed)
    // when the archive, the password or the picture fails.
    std::shared_ptr<engine::Sprite> loadSpriteFromZip(const std::string& archive, const std::string& entry,
                                                      const std::string& password);
    // Reads the entry from the first of the archives that holds it, with the messages of
    // loadSpriteFromZip; none when none holds it. It keeps the archives' files, not this object, so it
    // may run on another thread.
    using EntryReader = std::function<std::optional<std::vector<uint8_t>>()>;
    EntryReader entryReader(const std::vector<std::string>& archives, const std::string& entry,
                            const std::string& password) const;
    // A temporary file holding the entry's bytes, the same file for the same entry all run long;
    // none when the archive has no such entry, or (printed) when reading or writing fails.
    std::optional<std::string> extractZipTempFile(const std::string& archive, const std::string& entry,
                                                  const std::string& password);

    // The folder of the temporary copies; empty before the first copy.
    std::string tempFolder() const { return folder_ ? folder_->path() : std::string(); }

private:
    std::optional<std::vector<uint8_t>> read(const std::string& archive, const std::string& entry,
                                             const std::string& password);

    std::string tempParent_;
    std::map<std::string, std::string> paths_;
    std::map<std::pair<std::string, std::string>, std::string> copies_;
    std::unique_ptr<PrivateFolder> folder_;
};

}  // namespace native
