/*
 * Looks up a text by key in a timer's user data, taking plain JSON strings directly and decoding
 * other forms through scalarFromJson.
 */
#include "commands/UserData.h"

#include "native/JsonText.h"

namespace commands {

std::optional<std::string> userDataText(const nlohmann::json& userdata, const char* key) {
    if (!userdata.is_object()) return std::nullopt;
    auto it = userdata.find(key);
    if (it == userdata.end()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    auto s = native::scalarFromJson(*it);
    // A scalar of another kind counts as absent.
    if (!s || s->kind != native::JsonScalar::Kind::Text) return std::nullopt;
    return std::move(s->text);
}

}  // namespace commands
