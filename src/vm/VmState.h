#pragma once
// The machine's capture for save slots: variables, macro sources, label tables, variable
// triggers and the frame chain of every live thread.
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "vm/Machine.h"

namespace vm {

struct SavedFrame {
    std::string macro;
    int index = 1;
    int argIndex = 1;
    bool paused = false;
    std::vector<Value> results;
    Frame::Phase phase = Frame::Phase::Stepping;
    int resumeIndex = 0;
};

struct SavedThread {
    std::string begin;               // the macro the thread was started with
    std::vector<SavedFrame> frames;  // outermost first
    bool running = false;
    double sleep = 0;                // remaining sleep of a thread saved while it sleeps
};

struct SavedTrigger {
    std::string id;
    std::string variable;
    nlohmann::json action;
};

struct VmState {
    std::vector<std::pair<std::string, Value>> vg;
    std::vector<std::pair<std::string, MacroSource>> fns;  // in registration order
    std::vector<std::pair<std::string, LabelTable>> bm;    // in registration order
    std::vector<SavedTrigger> vtg;
    std::vector<SavedThread> loops;
};

// The state and the thread map: for each thread-list entry its 1-based position in loops, or -1.
std::pair<VmState, std::vector<int>> getState(const Machine& vm);

struct RestoreResult {
    std::string error;  // empty on success; then nothing was torn down
    int a = -1, b = -1;
    bool ok() const { return error.empty(); }
};
// Checks the whole state first, then unwinds the running threads without running script code,
// rebuilds the tables and re-enters every saved thread (paused innermost; resumed when it was
// running). a and b are positions in loops whose new thread indices are returned.
RestoreResult setState(Machine& vm, const VmState& state, int a = -1, int b = -1);

nlohmann::json stateToJson(const VmState& state);
std::variant<VmState, std::string> stateFromJson(const nlohmann::json& j);

}  // namespace vm
