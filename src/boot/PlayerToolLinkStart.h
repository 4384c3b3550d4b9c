#pragma once
// The tool link the player starts in a development build: the link of ToolLink.h, served from one
// scheduler entry every 0.1 s, with the player as its host.
#include "boot/PlayerToolLink.h"

namespace boot {

std::unique_ptr<ToolLinkRunning> startToolLink(ToolLinkPlayer& player, const ToolLinkOptions& options);

}  // namespace boot
