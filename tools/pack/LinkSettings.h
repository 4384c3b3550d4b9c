#pragma once
// The game's web addresses, game/links.json (docs/packaging.md): one JSON object of names to texts,
// written into the modules at pack time wherever a module says ${links.NAME}, so that no address
// is written twice. A value may itself name another value (${links.package}), once.
//
// Every value is an https:// address, except "package", the app's package id (letters, digits,
// '.' and '_'). No value holds a blank, a quote, a backslash or a control character, so a value
// put into a module's quoted text cannot end the text or change what the line says.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace pack {

using Links = std::map<std::string, std::string>;

// The links of the file, with references between them filled in; none when there is no file.
std::variant<Links, std::string> readLinks(const std::filesystem::path& file);
std::variant<Links, std::string> parseLinks(std::string_view json, const std::string& file);

// The text with every ${links.NAME} replaced, and every ${links.NAME|url} by the value form-encoded
// for a query; nothing changes when it names none. An unknown name is an error naming the line it
// stands on.
std::variant<std::string, std::string> fillLinks(std::string_view text, const Links& links, const std::string& file);

inline constexpr std::string_view kLinkMark = "${links.";
inline constexpr std::string_view kUrlSuffix = "|url";

}  // namespace pack
