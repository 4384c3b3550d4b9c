/*
 * Renders a JSON value as text by recursion, with each level passing a longer indent down to its
 * entries.
 */
#include "vm/values/PrintR.h"

namespace vm {

static std::string scalar(const nlohmann::json& v) {
    // Strings bypass dump, so their bytes appear unescaped.
    if (v.is_string()) return "\"" + v.get<std::string>() + "\"";
    return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string print_r(const nlohmann::json& value, const std::string& name, const std::string& indent) {
    if (!value.is_structured()) return indent + name + " = " + scalar(value) + "\n";
    std::string out = indent + name + " = {\n";
    const std::string inner = indent + "|\t";
    if (value.is_array()) {
        // Positions are shown from 1: value[0] prints as [1].
        for (size_t i = 0; i < value.size(); ++i) out += print_r(value[i], "[" + std::to_string(i + 1) + "]", inner);
    } else {
        for (const auto& [k, v] : value.items()) out += print_r(v, k, inner);
    }
    return out + indent + "}\n";
}

}  // namespace vm
