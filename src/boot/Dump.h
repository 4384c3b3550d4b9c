#pragma once
// The state of a run as JSON, for tests and benchmarks (--dump, and "dump" in the input script):
//   {"globals": {...}, "time": game seconds, "frames": run, "framesDrawn": drawn on the window,
//    "wallClock": the display API's (null before it), "window": {"width", "height", "fullscreen"},
//    "variables": {name: value}, "threads": [{"index", "macro", "instruction", "running", "sleep",
//    "frames": [{"macro", "instruction"}]}], "nodes": [{"id", "type", "x", "y", "width", "height",
//    "visible", "opacity", "picture"}], "drawn": [{"id", "scale": [x, y], "opacity"}] (as drawn now),
//    "timers": [ids], "layers": [{"id", "z", "touchPriority"}], "remote": {"current": bool, "lines": [...], "progress"},
//    "music": null or {"file", "loop", "volume", "level"}, "sounds": [{"id", "file", "loop", "volume", "level"}]
//    (volume as the play gave it, level what the audio plays at now: null once it has stopped),
//    "process": {"monotonic": s, "cpu": s, "firstDrawnAt": s}}   (CLOCK_MONOTONIC and the process's
//    CPU time, for benchmarks)
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kova {
class Api;
class SoundRegistry;
}
namespace vm {
class Machine;
}

namespace boot {

class RemoteScreen;
struct PlayerGlobals;

struct DumpSources {
    const PlayerGlobals& globals;
    const vm::Machine& machine;
    const kova::Api* api;  // none before the first run-scene sequence
    const RemoteScreen* remote;
    double time = 0;
    std::uint64_t frames = 0;
    std::uint64_t framesDrawn = 0;
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    std::optional<double> firstDrawnAt{};  // CLOCK_MONOTONIC seconds of the first frame drawn
    const kova::SoundRegistry* sounds = nullptr;  // none before the first run-scene sequence
};

// CLOCK_MONOTONIC in seconds: one clock for every process, so a parent can compare.
double monotonicSeconds();

nlohmann::json dumpState(const DumpSources& sources);
// Written whole or not at all; an error message on failure.
std::optional<std::string> writeDump(const std::string& path, const nlohmann::json& dump);

}  // namespace boot
