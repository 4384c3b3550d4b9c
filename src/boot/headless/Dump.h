#pragma once
// The state of a run as JSON, for tests and benchmarks (--dump, and "dump" in the input script):
//   {"globals": {...}, "time": game seconds, "frames": run, "framesDrawn": drawn on the window,
//    "wallClock": the display API's (null before it), "window": {"width", "height", "fullscreen"},
//    "variables": {name: value}, "threads": [{"index", "macro", "instruction", "running", "sleep",
//    "frames": [{"macro", "instruction"}]}], "nodes": [{"id", "type", "x", "y", "width", "height",
//    "visible", "opacity", "picture"; "connect" when a tap jumps to a label, "text" of a label,
//    "value" of a slider}], "drawn": [{"id", "scale": [x, y], "opacity"}] (as drawn now),
//    "layers": [{"id", "z", "touchPriority"}], "timers": [{"id", "interval"}],
//    "music": null or {"file", "loop", "volume", "level"}, "sounds": [{"id", "file", "loop", "volume", "level"}]
//    (volume as the play gave it, level what the audio plays at now: null once it has stopped),
//    "dialogConfigs": {id: record}, "remote": {"current": bool, "lines": [...], "progress",
//    "draws": times the remote screen was drawn},
//    "keyHooks": [ids], "gestureHooks": [ids],
//    "backlog": {"showing", "entries": [{"name", "text"}], "shown": [{"text", "y"}]}, "browser": [addresses],
//    "process": {"monotonic": s, "cpu": s, "firstDrawnAt": s, "peakResident": bytes,
//                "frameCpu": {"mean", "p99", "max": ms, "over16": frames},
//                "slowestFrame": {"wall": s, "cpu": s}}}
//    (CLOCK_MONOTONIC, the process's CPU time, its peak resident memory, the main thread's CPU per
//    frame and the longest frame since the previous dump, for benchmarks)
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace kova {
class Api;
class Backlog;
class Dialog;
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
    const kova::SoundRegistry* sounds = nullptr;  // none before the first run-scene sequence
    const kova::Dialog* dialog = nullptr;
    const kova::Backlog* backlog = nullptr;
    double time = 0;
    std::uint64_t frames = 0;
    std::uint64_t framesDrawn = 0;
    int windowWidth = 0, windowHeight = 0;
    bool fullscreen = false;
    std::optional<double> firstDrawnAt{};  // CLOCK_MONOTONIC seconds the window was first drawn or cleared
    const std::vector<float>* frameCpuMs = nullptr;  // the CPU milliseconds of each frame so far
    const std::vector<std::string>* browser = nullptr;  // headless: the addresses handed to the browser
    double slowestFrameWall = 0, slowestFrameCpu = 0;
};

// CLOCK_MONOTONIC in seconds: one clock for every process, so a parent can compare.
double monotonicSeconds();
// The calling thread's CPU time in seconds.
double threadCpuSeconds();

nlohmann::json dumpState(const DumpSources& sources);
// Written whole or not at all; an error message on failure.
std::optional<std::string> writeDump(const std::string& path, const nlohmann::json& dump);

}  // namespace boot
