/*
 * Runs one scene from a folder of module files with fixed time steps and no display. The calls go
 * in the order open, start, runFixedSteps, finish: open installs the hooks and resets the machine,
 * start sets threads going or restores a state, the steps advance game time, and finish flushes
 * the persistent variables and reports modules that failed to load. The hooks share the SceneRun's
 * members, so modules the machine reads are noted in modulesRead_ for finish to check.
 */
#include "vmrun/RunScene.h"

#include <algorithm>
#include <cstdio>

#include "native/StringFile.h"
#include "vm/VmState.h"
#include "vm/module/ModulePath.h"
#include "vm/values/ValueJson.h"

namespace fs = std::filesystem;

namespace vmrun {

namespace {

// A failed thread does not count as live, so it cannot keep the run going until the time limit.
bool liveThreads(const vm::Machine& m) {
    for (const auto& t : m.loops())
        if (t->alive && !t->failed) return true;
    return false;
}

}  // namespace

bool saveState(const vm::Machine& machine, const std::string& path) {
    auto [state, map] = vm::getState(machine);
    nlohmann::json j = vm::stateToJson(state);
    if (auto err = native::FILE_SaveString(path, j.dump(1))) {
        std::fprintf(stderr, "kova-vm: %s\n", err->c_str());
        return false;
    }
    return true;
}

bool restoreState(vm::Machine& machine, const std::string& path) {
    auto text = native::FILE_LoadString(path);
    if (!text) {
        std::fprintf(stderr, "kova-vm: cannot read %s\n", path.c_str());
        return false;
    }
    // With exceptions turned off, a syntax error comes back as a discarded value, which the next
    // check reports.
    auto j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded()) {
        std::fprintf(stderr, "kova-vm: %s is not JSON\n", path.c_str());
        return false;
    }
    auto parsed = vm::stateFromJson(j);
    if (auto* err = std::get_if<std::string>(&parsed)) {
        std::fprintf(stderr, "kova-vm: %s: %s\n", path.c_str(), err->c_str());
        return false;
    }
    auto r = vm::setState(machine, std::get<vm::VmState>(parsed));
    if (!r.ok()) {
        std::fprintf(stderr, "kova-vm: %s: %s\n", path.c_str(), r.error.c_str());
        return false;
    }
    return true;
}

// Without a state file saved_ starts out true, which turns saveIfDue into a no-op. It reads
// settings_ rather than the parameter, which has been moved from by then; this relies on settings_
// being declared before saved_.
SceneRun::SceneRun(SceneSettings settings) : settings_(std::move(settings)), saved_(settings_.saveState.empty()) {}

std::optional<std::string> SceneRun::readModule(const std::string& path) const {
    if (!vm::isSafeModulePath(path)) return std::nullopt;
    std::error_code ec;
    // The name with .hbc added is tried first, so NAME.hbc wins over a plain NAME beside it.
    for (const std::string& candidate : {path + ".hbc", path})
        if (fs::is_regular_file(settings_.root / candidate, ec))
            return native::FILE_LoadString((settings_.root / candidate).string());
    return std::nullopt;
}

bool SceneRun::open() {
    // Each path is noted once, and only when its text was read; finish walks this list. The hook
    // captures this, so the object must stay where it is while the machine lives.
    machine_.hooks.readModule = [this](const std::string& path) {
        auto text = readModule(path);
        if (text && std::find(modulesRead_.begin(), modulesRead_.end(), path) == modulesRead_.end())
            modulesRead_.push_back(path);
        return text;
    };
    machine_.hooks.addText = [](vm::Machine& m, const std::vector<std::string>& chars) {
        std::string s;
        for (const auto& c : chars) s += c;
        m.print("text: " + s);
    };
    machine_.hooks.addMarkup = [](vm::Machine& m, const std::string& name, const std::vector<std::string>& args) {
        std::string s = "markup: " + name;
        for (const auto& a : args) s += " " + a;
        m.print(s);
    };
    machine_.hooks.registAnimation = [this](const vm::AnimationRecord& a) {
        machine_.print("animation registered (line " + std::to_string(a.ln) + ")");
    };

    // The manifest is optional. If it is missing or does not parse, the run goes on with an empty
    // files_, and only the parse error is printed.
    if (auto text = native::FILE_LoadString((settings_.root / "files.json").string())) {
        auto parsed = vm::FileManifest::parse(*text);
        if (auto* err = std::get_if<std::string>(&parsed)) std::fprintf(stderr, "kova-vm: %s\n", err->c_str());
        else files_ = std::get<vm::FileManifest>(parsed);
    }
    machine_.hooks.lookupFile = [this](const std::string& key) { return files_.lookup(key); };
    machine_.init();

    if (settings_.writable.empty()) return true;
    std::error_code ec;
    fs::create_directories(settings_.writable, ec);
    if (ec || !fs::is_directory(settings_.writable, ec)) {
        std::fprintf(stderr, "kova-vm: cannot make the writable folder %s: %s\n", settings_.writable.c_str(),
                     ec ? ec.message().c_str() : "a file is in the way");
        return false;
    }
    // The variables are built over *store_, so the store must come first. The member order also
    // destroys persistent_ before store_.
    store_ = std::make_unique<native::PersistentStore>(settings_.writable + "/UserDefault.data");
    persistent_ = std::make_unique<vm::PersistentVariables>(*store_, settings_.writable);
    persistent_->load(machine_);
    return true;
}

bool SceneRun::start() {
    machine_.Awake();
    if (readModule("libdef.hbx")) machine_.call("libdef.hbx");
    // A restored state replaces the scene start, so the scene and line settings are not used on
    // this path. The library module has already been called by then.
    if (!settings_.loadState.empty()) return restoreState(machine_, settings_.loadState);

    int first = 1;
    if (settings_.line > 1) {
        std::optional<std::string> text = readModule(settings_.scene);
        // A manifest entry for the scene takes precedence over the text found by module name, so
        // the line is mapped against the packaged file.
        if (auto packaged = files_.lookup("scene/" + settings_.scene); packaged && vm::isSafeModulePath(*packaged))
            text = native::FILE_LoadString((settings_.root / *packaged).string());
        if (!text) {
            std::fprintf(stderr, "kova-vm: cannot read %s to map line %d\n", settings_.scene.c_str(), settings_.line);
            return false;
        }
        // Instruction indices start at 1 here, so a lower result is raised to the first
        // instruction.
        first = std::max(1, vm::startIndexForLine(*text, settings_.line));
    }
    machine_.call(settings_.scene, first);
    // The call itself gives no result to check, so a scene missing from the machine afterwards is
    // taken as one that could not be opened.
    if (!machine_.macro(settings_.scene)) {
        std::fprintf(stderr, "kova-vm: the scene %s could not be opened\n", settings_.scene.c_str());
        return false;
    }
    return true;
}

bool SceneRun::saveIfDue() {
    // now_ is a sum of many 1/60 steps and may land a hair under a round time. Without the
    // tolerance, a save due at 1 s could slip from step 60 to step 61.
    if (saved_ || now_ < settings_.saveAt - 1e-9) return true;
    // Set before writing, so a failed save is not tried again; the false result ends the run
    // instead.
    saved_ = true;
    return saveState(machine_, settings_.saveState);
}

bool SceneRun::runFixedSteps(const StepHooks& hooks) {
    // A save time of 0 is met here, before any frame has run.
    if (!saveIfDue()) return false;
    while (liveThreads(machine_) && now_ < settings_.timeLimit - 1e-9) {
        // Time moves before the frame entry, so the first frame already sees 1/60 s, and a save
        // after it captures the state that belongs to now_.
        now_ += kStep;
        if (hooks.timeAdvanced) hooks.timeAdvanced(now_);
        machine_.frameEntry(kStep);
        if (hooks.frameDone) hooks.frameDone();
        if (!saveIfDue()) return false;
    }
    return true;
}

bool SceneRun::finish() {
    bool ok = true;
    if (persistent_) {
        persistent_->VarFlush();
        // Variables still marked dirty after the flush were not written.
        if (persistent_->dirty()) {
            std::fprintf(stderr, "kova-vm: the persistent variables could not be saved\n");
            ok = false;
        }
    }
    // Loading each noted module again brings up errors from the run. A failure does not end the
    // loop, so every broken module is named, and the result is false if any step failed.
    for (const auto& path : modulesRead_) {
        try {
            machine_.loadModule(path);  // the cached module, or the error again
        } catch (const vm::ScriptError& e) {
            std::fprintf(stderr, "kova-vm: a module did not load: %s\n", e.what());
            ok = false;
        }
    }
    return ok;
}

nlohmann::json SceneRun::variables() const {
    nlohmann::json out = nlohmann::json::object();
    machine_.vars().forEach([&](const std::string& k, const vm::Value& v) { out[k] = vm::valueToJson(v); });
    return out;
}

}  // namespace vmrun
