#pragma once
// Readers of the lists in a NodeRecord, beside the plain ones of NodeRecord.h: they tolerate a
// missing key or a value of another shape.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kova::record {

// Three numbers (a colour).
std::optional<std::array<double, 3>> color(const nlohmann::json& r, const char* key);
// An array of texts (node ids), each plain or in the encoded form of native::textToJson; entries
// that are not texts are skipped.
std::optional<std::vector<std::string>> texts(const nlohmann::json& r, const char* key);

}  // namespace kova::record
