#pragma once
// The script machine: variables, macro and label tables, modules, and the cooperative threads
// that run macros through the interpreter. Machine is the front; the module cache, the thread list
// and the interpreter behind it each hold one part.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/OrderedMap.h"
#include "vm/HandlerRegistry.h"
#include "vm/Interpreter.h"
#include "vm/RunResult.h"
#include "vm/Thread.h"
#include "vm/ThreadList.h"
#include "vm/module/Instruction.h"
#include "vm/module/LabelIndex.h"
#include "vm/module/ModuleCache.h"
#include "vm/values/VariableStore.h"

namespace vm {

// Where a macro-table entry's instruction list comes from, so that a save can name it.
struct MacroSource {
    enum class Kind { Module, Builtin } kind = Kind::Module;
    std::string modulePath;
    std::string entry;  // the macro's own name; empty for the module body
};

struct MacroEntry {
    std::shared_ptr<const MacroCode> code;
    MacroSource source;
};

struct AnimationRecord {
    std::string json;
    int ln = 0;
    int t = 10;
};

extern const char* const kScriptMacro;  // "스크립트"
extern const char* const kMissingMacroMessage;

class Machine {
public:
    // What the machine needs from the rest of the player; each may be left empty.
    struct Hooks {
        // Console lines; the base log sink when empty. Set by whoever shows them elsewhere (the driver, tests).
        std::function<void(const std::string&)> print;
        // Set by the player's start-up: text of the module file at a module path ("scene/hbx_x"), or nothing.
        std::function<std::optional<std::string>(const std::string& modulePath)> readModule;
        // Set by the player's start-up once the file manifest is read ("scene/메인.hbx" -> packaged path).
        std::function<std::optional<std::string>(const std::string& key)> lookupFile;
        // Set by the display API when it is created: a module's keyframe animation was registered.
        std::function<void(const AnimationRecord&)> registAnimation;
        // Set by the command library at start-up: a module that declares a library was opened (first: once per process).
        std::function<void(Machine&, const std::string& library, bool first)> openLibrary;
        // Set by the command library at start-up: characters for the text window.
        std::function<void(Machine&, const std::vector<std::string>& characters)> addText;
        // Set by the command library at start-up: a markup for the text window.
        std::function<void(Machine&, const std::string& name, const std::vector<std::string>& args)> addMarkup;
        // Set by the persistent store wiring once the writable folder is known: a "$" variable changed.
        std::function<void(const std::string& name, const Value& value)> VarSave;
        // Set by the persistent store wiring with VarSave: write the changed "$" variables out.
        std::function<void()> VarFlush;
        // Set by the player before the first Awake, which calls it once.
        std::function<void()> installFrameEntry;
        // Set by the command library at start-up: re-creates a variable trigger's action from its stored form.
        std::function<std::optional<TriggerAction>(const nlohmann::json& stored)> makeTriggerAction;
    };

    Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;
    Hooks hooks;
    HandlerRegistry handlers;

    // Variables
    VariableStore& vars() { return vars_; }
    const VariableStore& vars() const { return vars_; }
    Value ARGU(std::string_view command, std::string_view argument, Value fallback) const {
        return vars_.ARGU(command, argument, std::move(fallback));
    }
    // A compiled assignment: a changed "$" variable is handed to VarSave first.
    void assign(std::string_view name, Value value);
    void init();

    // Macros, labels and modules
    const MacroEntry* macro(std::string_view name) const { return macros_.find(name); }
    void registerMacro(const std::string& name, MacroEntry entry) { macros_.set(name, std::move(entry)); }
    const LabelTable* labels(std::string_view name) const { return labels_.find(name); }
    void setLabels(const std::string& name, std::shared_ptr<const LabelTable> table) { labels_.set(name, std::move(table)); }
    const base::OrderedMap<MacroEntry>& macroTable() const { return macros_; }
    const LabelIndex& labelTable() const { return labels_; }
    // The first macro, in registration order, whose label table holds the label.
    std::optional<std::pair<std::string, int>> findLabelOwner(std::string_view label) const { return labels_.owner(label); }
    // Where a jump to a label from a macro starts: the macro's own label, else the label's owner,
    // else the macro from its start.
    std::pair<std::string, int> bookmark(const std::string& macroName, const std::string& label) const;
    void OpenHBX(const std::string& name);
    // The module path (without ".hbc") that OpenHBX loads for a logical name through the file
    // manifest ("module/" then "scene/"); none when the manifest lists neither.
    std::optional<std::string> packagedModule(const std::string& name) const;
    // A loaded module by path, loading it when needed; throws ScriptError on failure, and for a
    // path that is not relative or has an empty or ".." component.
    std::shared_ptr<const Module> loadModule(const std::string& path) { return modules_.load(path, hooks.readModule); }
    // Drops cached modules whose last path component is the given name.
    void dropModules(std::string_view lastComponent) { modules_.drop(lastComponent); }

    // Threads
    void call(const std::string& macroName, int startIndex = 0) { threads_.call(macroName, startIndex); }
    void resume(int index) { threads_.resume(index); }
    void resume(ThreadRef ref) { threads_.resume(ref); }
    // The current thread's index, or 0 when it is no longer in the list.
    int stop() { return threads_.stop(); }
    void sleep(double seconds) { threads_.sleep(seconds); }
    void update(double dt) { threads_.update(dt); }
    void returnValue(Value v) { threads_.returnValue(std::move(v)); }
    void returnValueOnThread(Value v, int index) { threads_.returnValueOnThread(std::move(v), index); }
    std::optional<int> currentLoopIdx() const { return threads_.currentLoopIdx(); }
    ThreadRef currentRef() const { return threads_.currentRef(); }
    ThreadRef refOf(int index) const { return threads_.refOf(index); }
    void removeLoop(const std::shared_ptr<ScriptThread>& t) { threads_.removeLoop(t); }
    void GotoBookmark(const std::string& label) { threads_.GotoBookmark(label); }
    void resumeAndGoBookmark(int index, const std::string& label) { threads_.resumeAndGoBookmark(index, label); }
    void GotoBookmarkNewCall(const std::string& label);
    void _return() { threads_._return(); }
    void Awake();
    // The per-frame entry: sleeping threads counted down, the persistent store flushed at most once a second.
    void frameEntry(double dt);

    const std::vector<std::shared_ptr<ScriptThread>>& loops() const { return threads_.loops(); }
    ScriptThread* current() const { return threads_.current(); }
    // The thread whose handler or instruction is running, if any.
    ScriptThread* executing() const { return threads_.executing(); }
    bool isExecuting() const { return threads_.executing() != nullptr; }
    void print(const std::string& line) const;

    // Limits that turn runaway scripts into printed failures.
    static constexpr size_t kMaxFrames = 2000;
    static constexpr int kMaxNestedRuns = 100;
    // A thread that runs this many steps without pausing is stopped as failed, so a script
    // loop without a wait cannot freeze the player.
    size_t maxStepsWithoutPause = 100'000'000;

    // Adds a thread whose frames were rebuilt from a save; it becomes current and is run to its first pause.
    RunResult startRestoredThread(std::shared_ptr<ScriptThread> t) { return threads_.run(std::move(t)); }
    std::shared_ptr<ScriptThread> newThread(const std::string& macroName) { return threads_.newThread(macroName); }
    // Ends every live thread that has not failed without running script code: frames are popped
    // and their argument variables removed.
    void discardThreads() { threads_.discardThreads(vars_); }
    // The instruction list a macro source names; throws ScriptError when it cannot be had.
    std::shared_ptr<const MacroCode> recreate(const MacroSource& source);

private:
    void registerModule(const Module& m, const std::string& name);

    VariableStore vars_;
    base::OrderedMap<MacroEntry> macros_;
    LabelIndex labels_;
    ModuleCache modules_;
    Interpreter interpreter_{*this};
    ThreadList threads_{*this, interpreter_};
    std::vector<std::string> librariesOpened_;
    std::shared_ptr<const MacroCode> scriptMacro_;
    int inits_ = 0;
    bool awake_ = false;
    double flushClock_ = 0;
};

}  // namespace vm
