/*
 * Ends a command context, releasing members in reverse order of declaration, so alive goes first.
 */
#include "commands/CommandContext.h"

namespace commands {

CommandContext::~CommandContext() = default;

}  // namespace commands
