#pragma once
// The player's command line (docs/player.md).
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace boot {

struct PlayerOptions {
    std::string game;      // the packaged tree
    std::string writable;  // empty: the default writable folder
    bool headless = false;   // offscreen video, dummy audio
    bool fixedStep = false;  // 1/60 s a frame as fast as the machine goes; waits are game time
    bool noDraw = false;     // frames run, GL draws only what a screenshot needs
    std::optional<std::string> scene;  // in place of the title scene
    std::optional<std::uint64_t> seed;
    std::optional<double> clock;  // a wall clock fixed at this epoch, advancing with game time
    std::string input;            // the input script
    std::optional<double> time;   // game-time limit in seconds
    std::string dump;             // JSON written at exit
    std::string lineLog;          // every line the text window is given, appended as JSON lines
    std::string broadcast;        // tool link: the broadcast address (empty: asked of the system)
    std::optional<int> toolPort;  // tool link: the TCP port
};

// The options, or a message saying what is wrong with the command line ("" for --help).
std::variant<PlayerOptions, std::string> parsePlayerOptions(int argc, char** argv);
const char* playerUsage();

}  // namespace boot
