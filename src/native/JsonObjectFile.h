#pragma once
// The player's files that hold one JSON object ("UserDefault.data", "UserSettings.data"), read from
// bytes that anyone may have written. An entry nested deeper than kMaxJsonDepth is dropped whole
// while parsing, so nothing that deep is ever built and what is kept can always be written back.
// A file that does not read whole (a byte that is not UTF-8, cut short, not JSON, not an object,
// an entry dropped, or refused by the reader) counts as what could be read of it, and a reader that
// reports keeps it beside as path + ".unreadable" before anything can be written over it.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace native {

// Arrays and objects nested in each other, the file's own object counting as the first.
inline constexpr int kMaxJsonDepth = 64;

struct JsonObjectRead {
    enum class Status { Missing, Object, NotJson, NotObject, NotUtf8, Refused };
    Status status = Status::Missing;
    nlohmann::json object = nlohmann::json::object();  // the entries read; empty unless Object
    std::vector<std::string> dropped;                  // names of the entries dropped for their depth
    size_t badByte = 0;  // NotUtf8: offset of the first byte that is not UTF-8; NotJson: where parsing failed
    std::string refusal;  // Refused: the reader's reason (StringFile.h)
};

JsonObjectRead parseJsonObject(std::string_view text);

enum class Trouble {
    // Print a line naming the file for each entry dropped and for a file that does not read whole,
    // and keep such a file as path + ".unreadable", replacing an older one: a copy of what was read,
    // or the file itself moved there when it was refused.
    Report,
    Quiet,   // for a second read of a file whose first reader reported already
};
JsonObjectRead readJsonObjectFile(const std::string& path, Trouble trouble = Trouble::Report);

}  // namespace native
