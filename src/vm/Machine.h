#pragma once
// The script machine: variables, macro and label tables, modules, and the cooperative threads
// that run macros through the interpreter.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vm/HandlerRegistry.h"
#include "vm/Instruction.h"
#include "base/OrderedMap.h"
#include "vm/Thread.h"
#include "vm/VariableStore.h"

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
        std::function<void(const std::string&)> print;  // console lines; stderr when empty
        // Text of the module file at a module path ("scene/hbx_x"), or nothing when missing.
        std::function<std::optional<std::string>(const std::string& modulePath)> readModule;
        // File manifest lookup ("scene/메인.hbx" -> packaged path).
        std::function<std::optional<std::string>(const std::string& key)> lookupFile;
        std::function<void(const AnimationRecord&)> registAnimation;
        // A module that declares a command library was opened; first is true once per process.
        std::function<void(Machine&, const std::string& library, bool first)> openLibrary;
        std::function<void(Machine&, const std::vector<std::string>& characters)> addText;
        std::function<void(Machine&, const std::string& name, const std::vector<std::string>& args)> addMarkup;
        std::function<void(const std::string& name, const Value& value)> VarSave;
        std::function<void()> VarFlush;
        std::function<void()> installFrameEntry;  // first Awake
        // Re-creates a variable trigger's action from its stored form (saves).
        std::function<std::optional<TriggerAction>(const nlohmann::json& stored)> makeTriggerAction;
    };

    Machine();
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
    const LabelTable* labels(std::string_view name) const;
    void setLabels(const std::string& name, std::shared_ptr<const LabelTable> table) { labels_.set(name, std::move(table)); }
    const base::OrderedMap<MacroEntry>& macroTable() const { return macros_; }
    const base::OrderedMap<std::shared_ptr<const LabelTable>>& labelTable() const { return labels_; }
    // The first macro, in registration order, whose label table holds the label.
    std::optional<std::pair<std::string, int>> findLabelOwner(std::string_view label) const;
    void OpenHBX(const std::string& name);
    // A loaded module by path, loading it when needed; throws ScriptError on failure.
    std::shared_ptr<const Module> loadModule(const std::string& path);
    // Drops cached modules whose last path component is the given name.
    void dropModules(std::string_view lastComponent);

    // Threads
    void call(const std::string& macroName, int startIndex = 0);
    void resume(int index);
    void resume(ThreadRef ref);
    // The current thread's index, or 0 when it is no longer in the list.
    int stop();
    void sleep(double seconds);
    void update(double dt);
    void returnValue(Value v);
    void returnValueOnThread(Value v, int index);
    std::optional<int> currentLoopIdx() const;
    ThreadRef currentRef() const;
    ThreadRef refOf(int index) const;
    void removeLoop(const std::shared_ptr<ScriptThread>& t);
    void GotoBookmark(const std::string& label);
    void resumeAndGoBookmark(int index, const std::string& label);
    void GotoBookmarkNewCall(const std::string& label);
    void _return();
    void Awake();
    // The per-frame entry: sleeping threads counted down, the persistent store flushed at most once a second.
    void frameEntry(double dt);

    const std::vector<std::shared_ptr<ScriptThread>>& loops() const { return loops_; }
    ScriptThread* current() const { return current_.get(); }
    bool isExecuting() const { return executing_ != nullptr; }
    void print(const std::string& line) const;

    // Limits that turn runaway scripts into printed failures.
    static constexpr size_t kMaxFrames = 2000;
    static constexpr int kMaxNestedRuns = 100;
    // A thread that runs this many steps without pausing is stopped as failed, so a script
    // loop without a wait cannot freeze the player.
    size_t maxStepsWithoutPause = 100'000'000;

    // Adds a thread whose frames were rebuilt from a save; it becomes current and is run to its first pause.
    void startRestoredThread(std::shared_ptr<ScriptThread> t);
    std::shared_ptr<ScriptThread> newThread(const std::string& macroName);
    // Ends every live thread that has not failed without running script code: frames are popped
    // and their argument variables removed.
    void discardThreads();
    // The instruction list a macro source names; throws ScriptError when it cannot be had.
    std::shared_ptr<const MacroCode> recreate(const MacroSource& source);

private:
    enum class RunResult { Suspended, Ended };
    void runToSuspension(std::shared_ptr<ScriptThread> t);
    RunResult execute(ScriptThread& t, size_t& steps);
    bool runActions(ScriptThread& t, size_t fi, int from);
    bool enter(ScriptThread& t, const std::string& name, const Action* by, int startIndex,
               const std::vector<Value>* callerResults);
    void exitFrame(ScriptThread& t);
    void runBody(ScriptThread& t, const Frame& f, const Instruction& ins);
    void registerModule(const Module& m, const std::string& name);
    std::pair<std::string, int> chooseBookmark(const std::string& macroName, const std::string& label) const;

    VariableStore vars_;
    base::OrderedMap<MacroEntry> macros_;
    base::OrderedMap<std::shared_ptr<const LabelTable>> labels_;
    std::vector<std::pair<std::string, std::shared_ptr<const Module>>> modules_;
    std::vector<std::string> librariesOpened_;
    std::vector<std::shared_ptr<ScriptThread>> loops_;
    std::shared_ptr<ScriptThread> current_;
    std::shared_ptr<ScriptThread> executing_;
    std::shared_ptr<const MacroCode> scriptMacro_;
    uint64_t nextSerial_ = 1;
    int inits_ = 0;
    int runDepth_ = 0;
    bool awake_ = false;
    double flushClock_ = 0;
};

}  // namespace vm
