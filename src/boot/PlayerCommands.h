#pragma once
// The player's command library: the engine's commands (commands/Library.h) over the start-up's
// context, with the trial commands beside them (their handler names are not in the command table),
// so that scenes written for the script machine's driver still run.
#include <memory>

#include "boot/PlayerCommandLibrary.h"

namespace boot {

std::unique_ptr<CommandLibrary> makePlayerCommands();

}  // namespace boot
