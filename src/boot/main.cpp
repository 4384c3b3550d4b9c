// kova: the player. See docs/player.md for the options.
#include <cstdio>
#include <string>
#include <variant>

#include "boot/BrokenPipes.h"
#include "boot/LargeBlocks.h"
#include "boot/Player.h"
#include "boot/PlayerCommands.h"
#include "boot/PlayerOptions.h"
#include "boot/StopSignals.h"
#if KOVA_TOOL_LINK
#include "boot/PlayerToolLinkStart.h"
#endif

int main(int argc, char** argv) {
    if (auto err = boot::returnLargeBlocksWhenFreed()) std::fprintf(stderr, "kova: %s\n", err->c_str());
    if (auto err = boot::ignoreBrokenPipes()) std::fprintf(stderr, "kova: %s\n", err->c_str());
    if (auto err = boot::catchStopSignals()) std::fprintf(stderr, "kova: %s\n", err->c_str());
    auto parsed = boot::parsePlayerOptions(argc, argv);
    if (auto* err = std::get_if<std::string>(&parsed)) {
        if (!err->empty()) std::fprintf(stderr, "kova: %s\n", err->c_str());
        std::fputs(boot::playerUsage(), stderr);
        return err->empty() ? 0 : 2;
    }
    // The parts built apart from the start-up join here: the command library, the text window and,
    // in builds with KOVA_TOOL_LINK, the tool link's starter.
    boot::Player::Parts parts;
    parts.library = boot::makePlayerCommands();
#if KOVA_TOOL_LINK
    parts.toolLink = boot::startToolLink;
#endif
    boot::Player player(std::move(std::get<boot::PlayerOptions>(parsed)), std::move(parts));
    if (!player.start()) return 1;
    return player.run();
}
