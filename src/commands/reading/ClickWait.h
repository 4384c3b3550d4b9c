#pragma once
// The two click catchers that the reading-flow commands fire as if they were tapped: the text
// window's "KOVA_Dialog_touch" and the click wait's "ClickWait" (DialogueCommands.cpp).
#include "api/nodes/Node.h"

namespace kova {
class Api;
}

namespace commands {

struct CommandContext;

// Ends the click wait once: the node leaves, the timer "KOVA_ClickWait_Update" stops and the held
// thread goes on. `tapped` is the node whose touch-up handler ran, or null for the timer; a node
// that is no longer the registered "ClickWait" does nothing.
void endClickWait(CommandContext& ctx, kova::Node* tapped);
// The touch-up handler of "ClickWait" (the storable kind resumeThread).
kova::TouchCallback resumeThreadHandler(CommandContext& ctx);
// Calls the touch-up handler of the node registered under the id, with no touch; nothing when
// there is none.
void fireCatcher(kova::Api& api, const char* id);

inline constexpr const char* kDialogCatcher = "KOVA_Dialog_touch";
inline constexpr const char* kClickWaitCatcher = "ClickWait";

}  // namespace commands
