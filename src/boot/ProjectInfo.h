#pragma once
// The packaged tree the player is given and the data files it reads from it: the project record,
// the export marker, the settings file of the writable folder. Every file and folder name of the
// package is here, in one place.
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace boot {

namespace package {
// Folders of the packaged tree, searched in this order: compiled modules, data files, pictures...
inline constexpr const char* kSourceFolder = "src";
inline constexpr const char* kResourceFolder = "res";
// Subfolders of the writable folder that the tool link stores into, searched after it.
inline const std::vector<std::string> kWritableSubfolders{"scene", "module", "image", "sound", "font"};

inline constexpr const char* kFileManifest = "files.json";
inline constexpr const char* kImageManifest = "images.json";
inline constexpr const char* kProjectRecord = "ProjectInfo.json";
inline constexpr const char* kExportMarker = "_export_execute_.json";
inline constexpr const char* kModuleExtension = ".hbc";

// Files of the writable folder.
inline constexpr const char* kSettingsFile = "UserSettings.data";
inline constexpr const char* kPersistentFile = "UserDefault.data";

// Module paths the start-up runs.
inline constexpr const char* kTitleScene = "scene/hbx_uN7Azg__";     // the game's title scene
inline constexpr const char* kStartupScene = "scene/hbx_x8G4rrjewM4_";  // optional, build content
inline constexpr const char* kMacroModule = "libdef.hbx";
}  // namespace package

// {"width", "height", "fullscreen"}.
struct ProjectInfo {
    int width = 1280;
    int height = 720;
    bool fullscreen = false;
};

// {"title"}: present only in an exported build.
struct ExportMarker {
    std::string title;
};

// The record, or a message saying which field is missing or unreadable.
std::variant<ProjectInfo, std::string> parseProjectInfo(const std::string& json);
std::variant<ExportMarker, std::string> parseExportMarker(const std::string& json);

// The "fullscreen" key of the settings file, when the file holds a boolean there.
std::optional<bool> fullscreenSetting(const std::string& settingsPath);

}  // namespace boot
