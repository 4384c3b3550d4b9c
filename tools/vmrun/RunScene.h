#pragma once
// The run-scene steps without a display, as kova-vm takes them: a machine over a folder of module
// files with its hooks, the persistent variables of a writable folder, the scene started (or a
// saved state restored), fixed steps of 1/60 s with the state saved on the way, the final flush.
// A step that fails prints why on standard error and returns false.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "native/PersistentStore.h"
#include "vm/Machine.h"
#include "vm/PersistentVariables.h"
#include "vm/module/Manifest.h"

namespace vmrun {

struct SceneSettings {
    std::filesystem::path root;  // the folder of module files
    std::string scene;
    int line = 0;                // a source line to start at, through the lc:/ln: markers
    std::string writable;        // empty: no persistent variables
    std::string loadState;       // a state file to start from instead of the scene
    double timeLimit = 60;       // seconds of game time
    std::string saveState;       // a state file to write at game time saveAt
    double saveAt = -1;
};

// What the steps call around each frame entry, e.g. to drive a clock of the caller's handlers.
struct StepHooks {
    std::function<void(double now)> timeAdvanced;  // game time moved on; the frame entry comes next
    std::function<void()> frameDone;                // after the frame entry, before a state save that is due
};

class SceneRun {
public:
    static constexpr double kStep = 1.0 / 60.0;

    explicit SceneRun(SceneSettings settings);
    SceneRun(const SceneRun&) = delete;
    SceneRun& operator=(const SceneRun&) = delete;

    vm::Machine& machine() { return machine_; }
    double now() const { return now_; }

    // The machine's hooks and reset, the file manifest, the writable folder made and its
    // persistent variables read.
    bool open();
    // Awake, "libdef.hbx" when there is one, then the scene from its first instruction (or from
    // the instruction its line maps to), or the saved state restored.
    bool start();
    // Frames until no thread is alive or the time limit has passed; the state is saved when due.
    bool runFixedSteps(const StepHooks& hooks);
    // The final flush; fails too when a module read on the way did not parse.
    bool finish();
    // Every variable, values in the JSON forms of vm/values/ValueJson.h.
    nlohmann::json variables() const;

private:
    std::optional<std::string> readModule(const std::string& path) const;
    bool saveIfDue();

    SceneSettings settings_;
    vm::Machine machine_;
    vm::FileManifest files_;
    std::unique_ptr<native::PersistentStore> store_;
    std::unique_ptr<vm::PersistentVariables> persistent_;
    std::vector<std::string> modulesRead_;  // by the machine, in order
    double now_ = 0;
    bool saved_ = false;
};

// The captured machine state as a file (docs/vm-driver.md), and back.
bool saveState(const vm::Machine& machine, const std::string& path);
bool restoreState(vm::Machine& machine, const std::string& path);

}  // namespace vmrun
