#pragma once
// Module paths name files inside the game's own folder.
#include <string_view>

namespace vm {

// A module path is relative and every component is a name: not empty and not "..". A backslash
// (a separator on some systems) and a NUL byte (the end of a path for the system) are refused too.
bool isSafeModulePath(std::string_view path);

}  // namespace vm
