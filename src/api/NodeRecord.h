#pragma once
// NodeRecords: the saved form of one node (its plain fields as JSON) and the re-creation of a node
// from one by the class its "type" names. Readers ignore keys they do not know.
#include <array>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kova {

class Api;
class Node;

namespace record {

// Typed reads that tolerate a missing key or a value of another kind.
std::optional<double> number(const nlohmann::json& r, const char* key);
std::optional<std::string> text(const nlohmann::json& r, const char* key);
std::optional<bool> flag(const nlohmann::json& r, const char* key);

// An array of exactly N numbers (a colour, a label's effect values), or none.
template <std::size_t N>
std::optional<std::array<double, N>> numbers(const nlohmann::json& r, const char* key) {
    auto it = r.find(key);
    if (it == r.end() || !it->is_array() || it->size() != N) return std::nullopt;
    std::array<double, N> out{};
    for (std::size_t i = 0; i < N; ++i) {
        if (!(*it)[i].is_number()) return std::nullopt;
        out[i] = (*it)[i].template get<double>();
    }
    return out;
}

}  // namespace record

}  // namespace kova
