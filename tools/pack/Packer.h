#pragma once
// Packs a game folder into the tree the player reads (docs/packaging.md):
//   OUT/src/  modules, files.json, images.json, ProjectInfo.json, _export_execute_.json, pp, shaders
//   OUT/res/  media under packaged names (or res.vbk), data folders under their own names
// The tree is built beside OUT and then put in its place, so OUT is the old package or the new one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pack {

struct PackRequest {
    std::filesystem::path game;
    std::vector<std::filesystem::path> media;  // placeholder output and the like, laid out as game/
    std::filesystem::path out;
    std::optional<bool> archive;   // replaces the setting of pack.json
    std::optional<bool> exported;  // replaces the setting of pack.json
    // The standard macro module, packed as the module "libdef.hbx" (file-manifest key
    // "module/libdef.hbx"), where the player's run-scene sequence opens it.
    std::optional<std::filesystem::path> libdef;
};

struct PackReport {
    std::size_t files = 0;     // files written into the tree, the archive counting as one
    std::size_t archived = 0;  // entries of res.vbk
};

// The module name of the standard macro module (--libdef).
inline constexpr const char* kLibdefModule = "libdef.hbx";

// The name of the file that marks a folder as a package this program wrote (and may replace).
inline constexpr const char* kPackageStamp = ".kova-package";

// Every module is checked with the module parser and every picture of image/ decoded for its size
// before anything is written. An error names the file it is about and never quotes the password.
std::variant<PackReport, std::string> packGame(const PackRequest& request);

}  // namespace pack
