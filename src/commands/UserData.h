#pragma once
// Reading the user data of the library's internal timers, whose texts are stored in their encoded
// JSON form (native/JsonText.h).
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace commands {

// The text under the key, or nothing when it is absent or no text.
std::optional<std::string> userDataText(const nlohmann::json& userdata, const char* key);

}  // namespace commands
