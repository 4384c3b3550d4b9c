/*
 * Connects the macro, label and variable tables with module loading and threads. init() empties
 * the tables and puts the built-in macro back; opening a module then adds its body and macros
 * under their names. Jumps to labels are resolved against those tables into a macro and a start
 * index, and frameEntry() drives the threads and the periodic flush.
 */
#include "vm/Machine.h"

#include <algorithm>

#include "base/Log.h"
#include "vm/TryCatch.h"

namespace vm {

const char* const kScriptMacro = "스크립트";
const char* const kMissingMacroMessage = "매크로가 존재하지 않습니다...";

// Builds the built-in macro once, as a single call instruction with one script action; init() and
// recreate() hand out this same object.
Machine::Machine() {
    auto code = std::make_shared<MacroCode>();
    auto names = std::make_shared<NameTable>();
    code->name = kScriptMacro;
    Instruction ins;
    ins.kind = kCall;
    Action a;
    a.type = Action::Type::Script;
    a.macro = names->intern(kScriptMacro);
    ins.pre.push_back(std::move(a));
    code->code.push_back(std::move(ins));
    code->labels = std::make_shared<const LabelTable>();
    code->names = std::move(names);
    scriptMacro_ = std::move(code);
}

void Machine::print(const std::string& line) const {
    if (hooks.print) hooks.print(line);
    else base::logLine(line);
}

void Machine::assign(std::string_view name, Value value) {
    // Runs before the store below, because it compares with the old value and the next line moves
    // the new one away.
    if (isPersistentName(name) && hooks.VarSave && !(vars_.get(name) == value)) hooks.VarSave(std::string(name), value);
    vars_.set(name, std::move(value));
}

void Machine::init() {
    macros_.clear();
    labels_.clear();
    // The count is raised afterwards, so the first init passes false and later ones true.
    vars_.reset(inits_ > 0);
    ++inits_;
    labels_.set(kScriptMacro, scriptMacro_->labels);
    macros_.set(kScriptMacro, MacroEntry{scriptMacro_, MacroSource{MacroSource::Kind::Builtin, {}, kScriptMacro}});
}

std::pair<std::string, int> Machine::bookmark(const std::string& macroName, const std::string& label) const {
    if (label.empty()) return {macroName, 1};
    if (const int* i = labels_.indexIn(macroName, label)) return {macroName, *i};
    if (auto owner = labels_.owner(label)) return *owner;
    return {macroName, 1};
}

void Machine::registerModule(const Module& m, const std::string& name) {
    // The body's labels go in before those of its macros, so among newly added names the body wins
    // a label they share.
    labels_.set(name, m.body->labels);
    for (const auto& a : m.animations)
        if (hooks.registAnimation) hooks.registAnimation(AnimationRecord{a.json, a.line, 10});
    for (const auto& mc : m.macros) {
        labels_.set(mc->name, mc->labels);
        macros_.set(mc->name, MacroEntry{mc, MacroSource{MacroSource::Kind::Module, m.path, mc->name}});
    }
    macros_.set(name, MacroEntry{m.body, MacroSource{MacroSource::Kind::Module, m.path, {}}});
    if (!m.library.empty() && hooks.openLibrary) {
        bool first = std::find(librariesOpened_.begin(), librariesOpened_.end(), m.library) == librariesOpened_.end();
        // Recorded before the hook runs, so a module opened from inside the hook with the same
        // library is not reported as first. init() leaves this list alone.
        if (first) librariesOpened_.push_back(m.library);
        hooks.openLibrary(*this, m.library, first);
    }
}

std::optional<std::string> Machine::packagedModule(const std::string& name) const {
    if (!hooks.lookupFile) return std::nullopt;
    std::optional<std::string> packaged = hooks.lookupFile("module/" + name);
    if (!packaged) packaged = hooks.lookupFile("scene/" + name);
    if (!packaged) return std::nullopt;
    // Cuts four characters without checking them: "scene/hbx_x.hbc" gives "scene/hbx_x". A shorter
    // entry gives an empty path, not nullopt, so OpenHBX does not fall back to the logical name.
    return packaged->size() >= 4 ? packaged->substr(0, packaged->size() - 4) : std::string();
}

void Machine::OpenHBX(const std::string& name) {
    Try(
        [&] {
            // Loading finishes before registration starts, so a module that fails to load leaves
            // the tables as they were.
            registerModule(*loadModule(packagedModule(name).value_or(name)), name);
        },
        Catch([&](const std::string& msg) { print(msg); }));
}

std::shared_ptr<const MacroCode> Machine::recreate(const MacroSource& source) {
    if (source.kind == MacroSource::Kind::Builtin) {
        if (source.entry != kScriptMacro) throw ScriptError("unknown built-in macro '" + source.entry + "'");
        return scriptMacro_;
    }
    auto mod = loadModule(source.modulePath);
    // An empty entry stands for the module body, matching what registerModule stores.
    if (source.entry.empty()) return mod->body;
    for (const auto& m : mod->macros)
        if (m->name == source.entry) return m;
    throw ScriptError("module '" + source.modulePath + "' has no macro '" + source.entry + "'");
}

void Machine::GotoBookmarkNewCall(const std::string& label) {
    auto [name, start] = bookmark(current() ? current()->macro : std::string(), label);
    call(name, start);
}

void Machine::Awake() {
    print("HobXVM:Awake() called");
    if (awake_) return;
    awake_ = true;
    if (hooks.installFrameEntry) hooks.installFrameEntry();
}

void Machine::frameEntry(double dt) {
    update(dt);
    flushClock_ += dt;
    // With frames of 0.5 the clock reaches 1.0 without flushing and flushes at 1.5; the excess is
    // dropped. Threads ran first, so their changes in this frame are included.
    if (flushClock_ > 1) {
        if (hooks.VarFlush) hooks.VarFlush();
        flushClock_ = 0;
    }
}

}  // namespace vm
