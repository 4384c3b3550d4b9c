#pragma once
// The state of a run as JSON, for tests and benchmarks (--dump, and "dump" in the input script):
//   {"globals": {...}, "time": game seconds, "frames": run, "framesDrawn": drawn on the window,
//    "wallClock": the display API's (null before it), "window": {"width", "height", "fullscreen"},
//    "variables": {name: value}, "threads": [{"index", "macro", "instruction", "running", "sleep",
//    "frames": [{"macro", "instruction"}]}], "nodes": [{"id", "type", "x", "y", "width", "height",
//    "visible", "opacity", "picture"}], "nodeDetails": [{"id", "scale": [x, y], "text" (labels),
//    "link" (a tap's label)}], "keyHooks": [ids], "gestureHooks": [ids], "music": file or null,
//    "backlog": {"showing", "entries": [{"name", "text"}], "shown": [{"text", "y"}]}, "layers": [{"id", "z", "touchPriority"}], "remote": {"current": bool, "lines": [...], "progress"},
//    "process": {"monotonic": s, "cpu": s, "firstDrawnAt": s}}   (CLOCK_MONOTONIC and the process's
//    CPU time, for benchmarks)
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace kova {
class Api;
class Backlog;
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
    const kova::Backlog* backlog = nullptr;
    const kova::SoundRegistry* sounds = nullptr;
    double time = 0;
    std::uint64_t frames = 0;
    std::uint64_t framesDrawn = 0;
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    std::optional<double> firstDrawnAt{};  // CLOCK_MONOTONIC seconds of the first frame drawn
};

// CLOCK_MONOTONIC in seconds: one clock for every process, so a parent can compare.
double monotonicSeconds();

nlohmann::json dumpState(const DumpSources& sources);
// Written whole or not at all; an error message on failure.
std::optional<std::string> writeDump(const std::string& path, const nlohmann::json& dump);

}  // namespace boot
