#pragma once
// Fast skip and auto-read as "빨리감기중단" and "자동읽기시작" do them, for a replacement library
// that changes the reading flow outside a command.
namespace kova {
class Api;
}

namespace commands {

struct CommandContext;

void stopFastSkip(kova::Api& api);
// Auto-read on with that delay, raised to 0.1 s; throws vm::ScriptError without a text window.
// Without tapLine nothing is tapped: a line already typed waits the delay from now, and a click
// wait stays for a tap.
void startAutoread(CommandContext& ctx, double delay, bool tapLine = true);

}  // namespace commands
