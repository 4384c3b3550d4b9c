/*
 * Reads the packer's settings and makes or checks the archive password. readPackSettings() starts
 * from the struct's defaults, overwrites a field for each key it accepts, and stops at the first
 * key or value it refuses with a message naming the file and the key. isPasswordText() holds a
 * password from the settings to the same form that makePassword() produces, so archivePassword()
 * can take its prefix from either.
 */
#include "pack/PackSettings.h"

#include <algorithm>
#include <cctype>

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <nlohmann/json.hpp>

#include "native/StringFile.h"

namespace pack {

bool isPasswordText(const std::string& text) {
    // '=' is not accepted below, which fits the length: 24 characters without padding stand for
    // exactly 18 bytes.
    if (text.size() != 24) return false;
    for (unsigned char c : text)
        if (!std::isalnum(c) && c != '+' && c != '/') return false;
    return true;
}

std::optional<std::string> makePassword() {
    // 18 bytes are six groups of three, giving 6 * 4 = 24 characters and no '='. The text buffer
    // has a 25th place for the NUL that EVP_EncodeBlock adds.
    unsigned char raw[18];
    if (RAND_bytes(raw, sizeof raw) != 1) return std::nullopt;
    unsigned char text[25];
    EVP_EncodeBlock(text, raw, sizeof raw);
    return std::string(reinterpret_cast<char*>(text), 24);
}

bool isFontFileName(const std::string& name) {
    // Five characters is the least that leaves a name before ".ttf". Refusing both kinds of slash
    // keeps the name to a single path component.
    if (name.size() < 5 || name.front() == '.' || !name.ends_with(".ttf")) return false;
    return name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
           std::none_of(name.begin(), name.end(), [](unsigned char c) { return c < 0x20; });
}

std::string archivePassword(const std::string& passwordText) { return passwordText.substr(0, 11); }

std::variant<PackSettings, std::string> readPackSettings(const std::filesystem::path& file) {
    PackSettings s;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return s;
    const std::string name = file.string();
    auto text = native::FILE_LoadString(name);
    if (!text) return name + ": cannot be read";
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (!j.is_object()) return name + ": not a JSON object";
    for (const auto& [key, value] : j.items()) {
        // The message quotes the key and the expected form but not the value, which keeps a
        // mistyped password out of it.
        auto wrong = [&](const char* kind) { return name + ": \"" + key + "\" is " + kind; };
        if (key == "title") {
            if (!value.is_string()) return wrong("a text");
            s.title = value.get<std::string>();
        } else if (key == "exported" || key == "fullscreen" || key == "archive") {
            // The conditional below yields the chosen field itself, so one assignment serves all
            // three flags.
            if (!value.is_boolean()) return wrong("true or false");
            (key == "exported" ? s.exported : key == "fullscreen" ? s.fullscreen : s.archive) = value.get<bool>();
        } else if (key == "width" || key == "height") {
            // The type test comes first so that get() is called on integers alone. The range is
            // compared as long long, before the narrowing to int, so a huge number cannot wrap
            // into the allowed range.
            if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > 16384)
                return wrong("a whole number from 1 to 16384");
            (key == "width" ? s.width : s.height) = value.get<int>();
        } else if (key == "password") {
            if (!value.is_string() || !isPasswordText(value.get<std::string>()))
                return wrong("24 characters of the base64 alphabet (A-Z a-z 0-9 + /)");
            s.password = value.get<std::string>();
        } else if (key == "fonts") {
            if (!value.is_object()) return wrong("an object of font file names");
            for (const auto& [font, file] : value.items()) {
                if (!isFontFileName(font)) return name + ": \"fonts\": \"" + font + "\" is no font file name (NAME.ttf)";
                if (!file.is_string() || !isFontFileName(file.get<std::string>()))
                    return name + ": \"fonts\": \"" + font + "\" needs a font file name of " + kSystemFontFolder;
                s.fonts.emplace_back(font, file.get<std::string>());
            }
        } else {
            // This also ends the reading, so settings accepted before the unknown key are not
            // returned.
            return name + ": unknown setting \"" + key + "\"";
        }
    }
    return s;
}

}  // namespace pack
