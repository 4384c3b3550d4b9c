#pragma once
// What the game's library does at each run of the title, after the library initialisation and
// before the title shows anything: skip mode ends (fast skip stopped, "$skipping" 0), the title
// threads an earlier run left parked at "멈춤" are ended, so at most one stays, and auto-read starts
// again when the player left it switched on ("$오토여부" 1, a wait of "$automode" × 2 / 100 s), and
// from then on a change of the gallery's unlock is written out at once.
namespace commands {
struct CommandContext;
}

namespace kovalib {

inline constexpr const char* kUnlockVariable = "$gameend";

void startTitleRun(commands::CommandContext& ctx);

}  // namespace kovalib
