/*
 * Reads two kinds of JSON object into maps, and maps a source line to a start index by scanning
 * the markers in a scene's text. A manifest is taken whole or not at all: the first entry of the
 * wrong shape ends the parse with a message. The line search needs no parsed form and works on the
 * raw text.
 */
#include "vm/module/Manifest.h"

#include <cctype>
#include <charconv>

#include <nlohmann/json.hpp>

namespace vm {

std::optional<std::string> FileManifest::lookup(std::string_view key) const {
    auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

// The map is keyed by logical name, so every packaged path is compared. The last four bytes count
// by length alone: `x/ab` matches `x/ab.txt`.
bool FileManifest::listsModule(std::string_view modulePath) const {
    for (const auto& [key, path] : files_)
        if (path.size() == modulePath.size() + 4 && std::string_view(path).substr(0, modulePath.size()) == modulePath)
            return true;
    return false;
}

std::variant<FileManifest, std::string> FileManifest::parse(std::string_view json) {
    // With exceptions off, malformed text gives a discarded value, which fails the object test
    // below.
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return std::string("the file manifest is not a JSON object");
    FileManifest m;
    for (const auto& [k, v] : j.items()) {
        if (!v.is_string()) return "file manifest entry '" + k + "' is not a text";
        m.files_[k] = v.get<std::string>();
    }
    return m;
}

std::optional<ImageSize> ImageManifest::lookup(std::string_view key) const {
    auto it = sizes_.find(key);
    if (it == sizes_.end()) return std::nullopt;
    return it->second;
}

std::variant<ImageManifest, std::string> ImageManifest::parse(std::string_view json) {
    auto j = nlohmann::json::parse(json, nullptr, false);
    if (!j.is_object()) return std::string("the image manifest is not a JSON object");
    ImageManifest m;
    for (const auto& [k, v] : j.items()) {
        if (!v.is_object() || !v.contains("w") || !v.contains("h") || !v["w"].is_number_integer() ||
            !v["h"].is_number_integer())
            return "image manifest entry '" + k + "' needs whole numbers w and h";
        m.sizes_[k] = ImageSize{v["w"].get<int>(), v["h"].get<int>()};
    }
    return m;
}

int startIndexForLine(std::string_view text, int line) {
    if (line < 1) return 1;
    static constexpr std::string_view kLine = " | ln:";
    auto isDigit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
    const long last = static_cast<long>(line) + 10000;
    // One pass: the marker of the lowest line from L to L + 10000, the first in the file for that
    // line, with its start index (1 when "lc:" or its digits are missing before " | ln:").
    long best = last + 1;
    int index = 0;
    for (size_t pos = text.find(kLine); pos != std::string_view::npos; pos = text.find(kLine, pos + 1)) {
        size_t d = pos + kLine.size(), e = d;
        while (e < text.size() && isDigit(text[e])) ++e;
        if (e == d || e - d > 10) continue;
        long n = 0;
        // If the digits overflow a long, n stays 0 and the next test drops it, as line is at least
        // 1.
        std::from_chars(text.data() + d, text.data() + e, n);
        // An equal n is passed over too, which keeps the first marker in the file for a line.
        if (n < line || n >= best) continue;
        best = n;
        size_t b = pos;
        while (b > 0 && isDigit(text[b - 1])) --b;
        index = 1;
        if (b >= 3 && text.substr(b - 3, 3) == "lc:" && pos > b && pos - b <= 9)
            std::from_chars(text.data() + b, text.data() + pos, index);
    }
    return best <= last ? index : 0;
}

}  // namespace vm
