#pragma once
// Script values in JSON files: texts that are not UTF-8 and non-finite numbers use the
// encodings of native/JsonText.h; no value is JSON null.
#include <optional>

#include <nlohmann/json.hpp>

#include "vm/values/Value.h"

namespace vm {

nlohmann::json valueToJson(const Value& v);
// Nothing for JSON that is not a scalar in one of the stored forms; null gives no value.
std::optional<Value> valueFromJson(const nlohmann::json& j);

}  // namespace vm
