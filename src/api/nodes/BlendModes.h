#pragma once
// The blend modes that scripts name for sprites.
#include <string_view>

namespace engine {
class Sprite;
}

namespace kova {

// "기본" gives the sprite back its default blend function; the other names of the table set theirs;
// names not in the table change nothing.
void applyBlendModeTo(engine::Sprite& sprite, std::string_view name);

}  // namespace kova
