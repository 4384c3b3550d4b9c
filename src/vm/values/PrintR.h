#pragma once
// A debugging view of a nested value (a VmState record, a stored callback): one line per entry,
// nested entries indented by a bar and a tab, texts in double quotes.
#include <string>

#include <nlohmann/json.hpp>

namespace vm {

std::string print_r(const nlohmann::json& value, const std::string& name = "value", const std::string& indent = "");

}  // namespace vm
