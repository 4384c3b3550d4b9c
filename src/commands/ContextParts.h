#pragma once
// The parts of a command context that a host may leave out, for the commands that cannot go on
// without them: each gives the part, or throws a script error naming what is missing.
#include <memory>

#include "commands/CommandContext.h"

namespace kova {
class Backlog;
class Dialog;
class Scene;
class SoundRegistry;
}

namespace commands {

kova::Dialog& windowOf(CommandContext& ctx);
kova::Backlog& backlogOf(CommandContext& ctx);
kova::SoundRegistry& soundsOf(CommandContext& ctx);
// The running scene of the display API.
const std::shared_ptr<kova::Scene>& currentScene(CommandContext& ctx);

}  // namespace commands
