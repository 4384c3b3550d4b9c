/*
 * Reads a colour or a list of texts out of a node record, giving none when the key is missing or
 * its value is not a fitting array.
 */
#include "api/nodes/NodeRecordLists.h"

#include "native/JsonText.h"

namespace kova::record {

std::optional<std::array<double, 3>> color(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_array() || it->size() != 3) return std::nullopt;
    std::array<double, 3> out{};
    for (size_t i = 0; i < 3; ++i) {
        if (!(*it)[i].is_number()) return std::nullopt;
        out[i] = (*it)[i].get<double>();
    }
    return out;
}

// An empty array gives an empty list, not none, so a caller can tell it from a missing key.
std::optional<std::vector<std::string>> texts(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& v : *it)
        if (auto s = native::scalarFromJson(v); s && s->kind == native::JsonScalar::Kind::Text)
            out.push_back(std::move(s->text));
    return out;
}

}  // namespace kova::record
