#pragma once
// The packer's settings, game/pack.json (docs/packaging.md). Every key is optional; an unknown key
// or a value of the wrong kind is an error, so a misspelt setting never passes unnoticed.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace pack {

struct PackSettings {
    std::string title;            // the export marker's value, the window title
    bool exported = true;         // write the export marker
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool archive = false;         // pictures and sounds into res/res.vbk instead of loose files
    std::optional<std::string> password;  // 24 characters of the base64 alphabet; else one is made
    // Fonts taken from the system's font folder at pack time: the game's font file name
    // ("IropkeBatangM.ttf", packed as font/IropkeBatangM.ttf) to a file of that folder. A font of
    // that name in the game or a media folder wins.
    std::vector<std::pair<std::string, std::string>> fonts;
};

// Where "fonts" are taken from: the fonts-nanum package's folder.
inline constexpr const char* kSystemFontFolder = "/usr/share/fonts/truetype/nanum";

// The settings of the file, or the defaults when there is no file. An error never quotes the
// password.
std::variant<PackSettings, std::string> readPackSettings(const std::filesystem::path& file);

// A password setting: 24 characters of the base64 alphabet.
bool isPasswordText(const std::string& text);
// A fresh password of that form from the system's random source; nothing when it has none.
std::optional<std::string> makePassword();
// A plain file name ending in ".ttf": no folder, no leading '.'.
bool isFontFileName(const std::string& name);
// What opens the archive: the first 11 characters.
std::string archivePassword(const std::string& passwordText);

}  // namespace pack
