#pragma once
// The player's command library: the engine's commands (commands/Library.h) over the start-up's
// context, and the replacement libraries built into the player (the game's KovaLib).
#include <memory>

#include "boot/PlayerCommandLibrary.h"

namespace boot {

std::unique_ptr<CommandLibrary> makePlayerCommands();

}  // namespace boot
