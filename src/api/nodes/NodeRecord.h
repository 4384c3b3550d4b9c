#pragma once
// NodeRecords: the saved form of one node (its plain fields as JSON, Node::serialize) and the
// re-creation of a node from one by the class its "type" names (genNode). Readers ignore keys they
// do not know and read a value of the wrong kind as missing.
//
// Texts go into a record through native::textToJson (a text that is not UTF-8 is written in its
// encoded form) and come out through record::text; numbers through native::numberToJson and
// record::number.
//
// Adding a node class: give it
//     static std::shared_ptr<X> gen(Api& api, const nlohmann::json& record);
// which makes the node from the record's keys (not attached, not registered) and calls
// OverrideDefault on it, or gives null when it cannot be made; then add one line
//     table.registerGen("X", &X::gen);
// to registerNodeClasses in NodeClasses.cpp. Every Api fills its table from there when it is made.
#include <array>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/StringMap.h"
#include "vm/values/Value.h"

namespace kova {

class Api;
class Node;

namespace record {

// Typed reads that tolerate a missing key or a value of another kind. A number may also be given
// as a numeric text.
std::optional<double> number(const nlohmann::json& r, const char* key);
std::optional<std::string> text(const nlohmann::json& r, const char* key);
std::optional<bool> flag(const nlohmann::json& r, const char* key);
// A script value as stored (a position: a number or a text as passed); 0 when missing or unreadable.
vm::Value value(const nlohmann::json& r, const char* key);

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

// Makes a node of one class from its record; null when it cannot.
using GenFunction = std::function<std::shared_ptr<Node>(Api& api, const nlohmann::json& record)>;

// The gen function of every node class, by type name.
class NodeClassTable {
public:
    // Replaces an earlier registration under the same name.
    void registerGen(const std::string& type, GenFunction gen) { gens_[type] = std::move(gen); }
    const GenFunction* find(std::string_view type) const {
        auto it = gens_.find(type);
        return it == gens_.end() ? nullptr : &it->second;
    }

private:
    base::StringMap<GenFunction> gens_;
};

// Registers every node class of the display API (NodeClasses.cpp: the one place that names them).
void registerNodeClasses(NodeClassTable& table);

// A new node of the class that the record's "type" names, not yet attached or registered. A record
// that is not an object or names no registered class prints a line and gives null, as does a class
// whose gen fails.
std::shared_ptr<Node> genNode(Api& api, const nlohmann::json& record);

}  // namespace kova
