#pragma once
// The machine's capture for save slots: variables, macro sources, label tables, variable
// triggers and the frame chain of every live thread.
#include <functional>
#include <memory>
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

// A state that passed the machine's check, with the instruction lists and trigger actions it will
// run; restoring it tears down and rebuilds without reading a module again (a scene that a saved
// "스크립트" call runs registers itself again from the module cache).
struct CheckedState {
    VmState state;
    std::vector<std::pair<std::string, std::shared_ptr<const MacroCode>>> fns;  // as state.fns
    std::vector<TriggerAction> actions;                                          // as state.vtg
    std::vector<std::vector<std::shared_ptr<const MacroCode>>> codes;            // per thread, per frame
};

// The whole check, with nothing changed: every macro source re-created, every trigger action
// rebuilt, every frame chain matched against the code it will run. May run inside a thread.
std::variant<CheckedState, std::string> checkState(Machine& vm, VmState state);

struct RestoreResult {
    std::string error;  // empty on success; then nothing was torn down
    int a = -1, b = -1;
    // The new thread index of every position in loops (threads[p - 1] for position p).
    std::vector<int> threads;
    bool ok() const { return error.empty(); }
    // The new index of a 1-based position in loops; -1 for none.
    int indexOf(int position) const {
        return position >= 1 && position <= static_cast<int>(threads.size()) ? threads[position - 1] : -1;
    }
};
// Checks the whole state first, then unwinds the running threads without running script code,
// rebuilds the tables and re-enters every saved thread (paused innermost; resumed when it was
// running). a and b are positions in loops whose new thread indices are returned.
RestoreResult setState(Machine& vm, const VmState& state, int a = -1, int b = -1);
// The teardown and rebuild of a checked state; fails only when called inside a running thread.
// beforeRun is called once every saved thread is made and before any of them runs, so that holders
// of thread indices outside the machine attach to the new threads first.
RestoreResult setState(Machine& vm, CheckedState checked, int a = -1, int b = -1,
                       const std::function<void(const RestoreResult&)>& beforeRun = {});

nlohmann::json stateToJson(const VmState& state);
std::variant<VmState, std::string> stateFromJson(const nlohmann::json& j);

}  // namespace vm
