#pragma once
// How byte-string texts and numbers go into JSON files (persistent variables, saves).
// A text that is valid UTF-8 is a JSON string. A text that is not is {"$bytes": base64}.
// A finite number is a JSON number; infinities and NaN are {"$number": "inf" | "-inf" | "nan"}.
// A name used as an object key is the key itself when it is valid UTF-8; otherwise, and when it
// begins with kBytesKeyPrefix, the key is kBytesKeyPrefix + base64 of the name. A backquote is never
// part of a name in module text, so no name a script writes looks encoded.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace native {

inline constexpr std::string_view kBytesKeyPrefix = "`bytes:";

nlohmann::json textToJson(const std::string& text);
std::string nameToKey(std::string_view name);
// A key that begins with the prefix but is not what nameToKey writes (a file edited by hand) is
// read as the name it spells.
std::string nameFromKey(std::string_view key);
nlohmann::json numberToJson(double n);

// A JSON element that holds a text or a number in the forms above.
struct JsonScalar {
    enum class Kind { Number, Text, Bool } kind;
    double number = 0;
    std::string text;
    bool boolean = false;
};
// Nothing for null, arrays and objects other than the two encodings.
std::optional<JsonScalar> scalarFromJson(const nlohmann::json& j);

std::string base64Encode(std::string_view bytes);
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace native
