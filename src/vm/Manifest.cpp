/*
 * Parses the file and image manifests from JSON into lookup tables, and maps a source line to a
 * start index by scanning marker text. Each parse yields either a complete manifest or an error
 * message: one bad entry rejects the whole input.
 */
#include "vm/Manifest.h"

#include <cctype>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace vm {

std::optional<std::string> FileManifest::lookup(std::string_view key) const {
    auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

std::variant<FileManifest, std::string> FileManifest::parse(std::string_view json) {
    // With exceptions turned off, malformed text gives a discarded value, which fails the object
    // test below and gets the same message.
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
        // The contains() tests must come first, since reading a missing key of a const object is
        // undefined. A size written as 3.0 is refused.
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
    // One pass over the markers: the first marker of each source line, with its start index (1
    // when "lc:" or its digits are missing before " | ln:").
    std::unordered_map<long, int> first;
    for (size_t pos = text.find(kLine); pos != std::string_view::npos; pos = text.find(kLine, pos + 1)) {
        size_t d = pos + kLine.size(), e = d;
        while (e < text.size() && isDigit(text[e])) ++e;
        if (e == d || e - d > 10) continue;
        size_t b = pos;
        while (b > 0 && isDigit(text[b - 1])) --b;
        int index = 1;
        // Nine digits at most keep std::stoi within int; a longer number leaves the index at 1.
        if (b >= 3 && text.substr(b - 3, 3) == "lc:" && pos > b && pos - b <= 9)
            index = std::stoi(std::string(text.substr(b, pos - b)));
        first.emplace(std::stol(std::string(text.substr(d, e - d))), index);
    }
    for (long n = line; n <= static_cast<long>(line) + 10000; ++n)
        if (auto it = first.find(n); it != first.end()) return it->second;
    // Zero tells the caller that no marker lies in range, as distinct from a start at 1.
    return 0;
}

}  // namespace vm
