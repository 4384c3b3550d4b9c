#pragma once
// The player's files that hold one JSON object ("UserDefault.data", "UserSettings.data"), read from
// bytes that anyone may have written. An entry nested deeper than kMaxJsonDepth is dropped whole
// while parsing, so nothing that deep is ever built and what is kept can always be written back.
// A file with bytes that are not UTF-8 (damaged on disk, edited in another encoding) cannot be
// parsed: it counts as empty, and a reader that reports keeps a copy of it before anything can be
// written over it.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace native {

// Arrays and objects nested in each other, the file's own object counting as the first.
inline constexpr int kMaxJsonDepth = 64;

struct JsonObjectRead {
    enum class Status { Missing, Object, NotJson, NotObject, NotUtf8 };
    Status status = Status::Missing;
    nlohmann::json object = nlohmann::json::object();  // the entries read; empty unless Object
    std::vector<std::string> dropped;                  // names of the entries dropped for their depth
    size_t badByte = 0;                                // NotUtf8: offset of the first byte that is not UTF-8
};

JsonObjectRead parseJsonObject(std::string_view text);

enum class Trouble {
    // Print a line naming the file for each entry dropped; copy a file that is not UTF-8 to
    // path + ".unreadable" (replacing an older copy) and say so.
    Report,
    Quiet,   // for a second read of a file whose first reader reported already
};
JsonObjectRead readJsonObjectFile(const std::string& path, Trouble trouble = Trouble::Report);

}  // namespace native
