#pragma once
// The packer's settings, game/pack.json (docs/packaging.md). Every key is optional; an unknown key
// or a value of the wrong kind is an error, so a misspelt setting never passes unnoticed.
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace pack {

struct PackSettings {
    std::string title;            // the export marker's value, the window title
    bool exported = true;         // write the export marker
    int width = 1280, height = 720;
    bool fullscreen = false;
    bool archive = false;         // pictures and sounds into res/res.vbk instead of loose files
    std::optional<std::string> password;  // 24 characters of the base64 alphabet; else one is made
};

// The settings of the file, or the defaults when there is no file. An error never quotes the
// password.
std::variant<PackSettings, std::string> readPackSettings(const std::filesystem::path& file);

// A password setting: 24 characters of the base64 alphabet.
bool isPasswordText(const std::string& text);
// A fresh password of that form from the system's random source; nothing when it has none.
std::optional<std::string> makePassword();
// What opens the archive: the first 11 characters.
std::string archivePassword(const std::string& passwordText);

}  // namespace pack
