#include "vm/Manifest.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace vm {

std::optional<std::string> FileManifest::lookup(std::string_view key) const {
    auto it = files_.find(key);
    if (it == files_.end()) return std::nullopt;
    return it->second;
}

std::variant<FileManifest, std::string> FileManifest::parse(std::string_view json) {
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
    static constexpr std::string_view kLine = " | ln:";
    for (long n = line; n <= static_cast<long>(line) + 10000; ++n) {
        std::string digits = std::to_string(n);
        size_t pos = 0;
        while ((pos = text.find(kLine, pos)) != std::string_view::npos) {
            size_t d = pos + kLine.size();
            pos = d;
            if (text.substr(d, digits.size()) != digits) continue;
            size_t lc = text.rfind("lc:", d);
            if (lc == std::string_view::npos) return 1;
            size_t b = lc + 3, e = b;
            while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) ++e;
            if (e == b || e - b > 9) return 1;
            return std::stoi(std::string(text.substr(b, e - b)));
        }
    }
    return 0;
}

}  // namespace vm
