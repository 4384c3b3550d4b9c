/*
 * Reads the small JSON records the player starts from and checks each field's type. The two
 * parsers return either the filled record or a message that names the record file. The settings
 * lookup gives a value only when a boolean is stored.
 */
#include "boot/ProjectInfo.h"

#include <nlohmann/json.hpp>

#include "vm/PersistentVariables.h"

namespace boot {

namespace {

// A whole number from 1 to 100000 (a design size in pixels).
bool readSize(const nlohmann::json& j, const char* key, int& out) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_number()) return false;
    double v = it->get<double>();
    // The range test comes first because casting a double outside int's range is undefined. 1280.0
    // passes; 1280.5 fails because it differs from 1280.
    if (!(v >= 1 && v <= 100000) || v != static_cast<int>(v)) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

std::variant<ProjectInfo, std::string> parseProjectInfo(const std::string& json) {
    // With exceptions off, malformed text gives a discarded value, which is not an object either.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return std::string(package::kProjectRecord) + " is not a JSON object";
    ProjectInfo info;
    if (!readSize(j, "width", info.width) || !readSize(j, "height", info.height))
        return std::string(package::kProjectRecord) + " needs \"width\" and \"height\" as whole numbers of pixels";
    // Optional: without the key the default of false stays.
    if (auto it = j.find("fullscreen"); it != j.end()) {
        if (!it->is_boolean()) return std::string(package::kProjectRecord) + ": \"fullscreen\" is not true or false";
        info.fullscreen = it->get<bool>();
    }
    return info;
}

std::variant<ExportMarker, std::string> parseExportMarker(const std::string& json) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return std::string(package::kExportMarker) + " is not a JSON object";
    auto it = j.find("title");
    if (it == j.end() || !it->is_string()) return std::string(package::kExportMarker) + " needs a \"title\" text";
    return ExportMarker{it->get<std::string>()};
}

std::optional<bool> fullscreenSetting(const std::string& settingsPath) {
    nlohmann::json settings = vm::loadSettings(settingsPath);
    auto it = settings.find("fullscreen");
    // Nothing rather than false, so that the caller can tell an unset key from one set to false.
    if (it == settings.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

}  // namespace boot
