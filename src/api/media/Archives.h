#pragma once
// The resource archives of `kova`: the archive list (FindZip) and its password, set up once at
// start. The password comes from the game's password setting, the packaged module `pp`, whose text
// the start-up reads and hands over; it is never printed, logged or written anywhere.
#include <optional>
#include <string>

namespace kova {

class Api;

// The packaged module whose text holds the archive password.
inline constexpr const char* kPasswordModule = "pp";

// The password is the first 11 characters of the module's text; then, when "res.vbk" exists, it is
// made openable and appended to the archive list. Without the module's text nothing changes.
void setUpArchives(Api& api, const std::optional<std::string>& passwordModuleText);

}  // namespace kova
