#pragma once
// NodeRecords: the saved form of one node (its plain fields as JSON) and the re-creation of a node
// from one by the class its "type" names. Readers ignore keys they do not know.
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

}  // namespace record

}  // namespace kova
