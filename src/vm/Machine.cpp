#include "vm/Machine.h"

#include "base/Log.h"

#include <cstdio>

#include "vm/ModuleParser.h"
#include "vm/TryCatch.h"

namespace vm {

const char* const kScriptMacro = "스크립트";
const char* const kMissingMacroMessage = "매크로가 존재하지 않습니다...";

Machine::Machine() {
    auto code = std::make_shared<MacroCode>();
    code->name = kScriptMacro;
    Instruction ins;
    ins.kind = kCall;
    Action a;
    a.type = Action::Type::Script;
    a.macro = kScriptMacro;
    ins.pre.push_back(std::move(a));
    code->code.push_back(std::move(ins));
    code->labels = std::make_shared<const LabelTable>();
    scriptMacro_ = std::move(code);
}

void Machine::print(const std::string& line) const {
    if (hooks.print) hooks.print(line);
    else base::logLine(line);
}

void Machine::assign(std::string_view name, Value value) {
    if (isPersistentName(name) && hooks.VarSave && !(vars_.get(name) == value)) hooks.VarSave(std::string(name), value);
    vars_.set(name, std::move(value));
}

void Machine::init() {
    macros_.clear();
    labels_.clear();
    vars_.reset(inits_ > 0);
    ++inits_;
    labels_.set(kScriptMacro, scriptMacro_->labels);
    macros_.set(kScriptMacro, MacroEntry{scriptMacro_, MacroSource{MacroSource::Kind::Builtin, {}, kScriptMacro}});
}

const LabelTable* Machine::labels(std::string_view name) const {
    auto t = labels_.find(name);
    return t && *t ? t->get() : nullptr;
}

std::optional<std::pair<std::string, int>> Machine::findLabelOwner(std::string_view label) const {
    for (const auto& [name, table] : labels_)
        if (table)
            if (const int* i = findLabel(*table, label)) return std::make_pair(name, *i);
    return std::nullopt;
}

std::shared_ptr<const Module> Machine::loadModule(const std::string& path) {
    for (const auto& [p, m] : modules_)
        if (p == path) return m;
    std::optional<std::string> text = hooks.readModule ? hooks.readModule(path) : std::nullopt;
    if (!text) throw ScriptError("module '" + path + "' not found");
    auto parsed = parseModule(*text, path);
    if (auto* err = std::get_if<ParseError>(&parsed)) throw ScriptError(err->text());
    auto mod = std::make_shared<Module>(std::move(std::get<Module>(parsed)));
    mod->path = path;
    modules_.emplace_back(path, mod);
    return mod;
}

void Machine::dropModules(std::string_view lastComponent) {
    std::erase_if(modules_, [&](const auto& entry) {
        std::string_view p = entry.first;
        size_t slash = p.rfind('/');
        return (slash == std::string_view::npos ? p : p.substr(slash + 1)) == lastComponent;
    });
}

void Machine::registerModule(const Module& m, const std::string& name) {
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
        if (first) librariesOpened_.push_back(m.library);
        hooks.openLibrary(*this, m.library, first);
    }
}

void Machine::OpenHBX(const std::string& name) {
    Try(
        [&] {
            std::string path = name;
            std::optional<std::string> packaged;
            if (hooks.lookupFile) {
                packaged = hooks.lookupFile("module/" + name);
                if (!packaged) packaged = hooks.lookupFile("scene/" + name);
            }
            if (packaged) path = packaged->size() >= 4 ? packaged->substr(0, packaged->size() - 4) : std::string();
            registerModule(*loadModule(path), name);
        },
        Catch([&](const std::string& msg) { print(msg); }));
}

// Threads

std::shared_ptr<ScriptThread> Machine::newThread(const std::string& macroName) {
    auto t = std::make_shared<ScriptThread>();
    t->macro = macroName;
    t->serial = nextSerial_++;
    loops_.push_back(t);
    t->index = static_cast<int>(loops_.size());
    current_ = t;
    return t;
}

void Machine::call(const std::string& macroName, int startIndex) {
    if (!macro(macroName)) OpenHBX(macroName);
    if (!macro(macroName)) return;
    auto t = newThread(macroName);
    enter(*t, macroName, nullptr, startIndex, nullptr);
    runToSuspension(std::move(t));
}

void Machine::discardThreads() {
    for (const auto& t : loops_) {
        if (!t->alive || t->failed || t->executing) continue;
        while (!t->frames.empty()) {
            if (const Action* by = t->frames.back().enteredBy; by && by->hasArguments)
                for (const auto& arg : by->arguments) vars_.eraseRaw(arg.variable);
            t->frames.pop_back();
        }
        t->alive = false;
    }
    while (!loops_.empty() && !loops_.back()->alive) loops_.pop_back();
}

std::shared_ptr<const MacroCode> Machine::recreate(const MacroSource& source) {
    if (source.kind == MacroSource::Kind::Builtin) {
        if (source.entry != kScriptMacro) throw ScriptError("unknown built-in macro '" + source.entry + "'");
        return scriptMacro_;
    }
    auto mod = loadModule(source.modulePath);
    if (source.entry.empty()) return mod->body;
    for (const auto& m : mod->macros)
        if (m->name == source.entry) return m;
    throw ScriptError("module '" + source.modulePath + "' has no macro '" + source.entry + "'");
}

void Machine::startRestoredThread(std::shared_ptr<ScriptThread> t) { runToSuspension(std::move(t)); }

void Machine::runToSuspension(std::shared_ptr<ScriptThread> t) {
    auto outer = executing_;
    size_t steps = 0;  // shared by the threads that hyper-gotos start from this one
    while (t) {
        if (runDepth_ >= kMaxNestedRuns) {
            t->failed = true;
            print("thread " + std::to_string(t->index) + " (" + t->macro +
                  "): threads started from inside other threads nested too deeply");
            break;
        }
        ++runDepth_;
        t->executing = true;
        executing_ = t;
        RunResult result = RunResult::Suspended;
        try {
            result = execute(*t, steps);
        } catch (const std::exception& e) {
            t->failed = true;
            print(e.what());
        }
        t->executing = false;
        executing_ = outer;
        --runDepth_;
        if (t->failed || result != RunResult::Ended) break;
        // The end of a thread; a hyper-goto starts the next one here, without growing the stack.
        bool hyper = t->hyper == ScriptThread::Hyper::Label;
        std::string label = t->hyperLabel, from = t->macro;
        removeLoop(t);
        t.reset();
        if (hyper) {
            auto [name, start] = chooseBookmark(from, label);
            if (!macro(name)) OpenHBX(name);
            if (!macro(name)) break;
            t = newThread(name);
            enter(*t, name, nullptr, start, nullptr);
        }
    }
    if (outer) current_ = outer;
}

void Machine::resume(int index) {
    if (index < 1 || index > static_cast<int>(loops_.size())) return;
    auto t = loops_[index - 1];
    if (!t->alive) return;
    if (t->executing) {
        t->running = true;
        t->sleep = 0;
        print("resume: thread " + std::to_string(index) + " is running already");
        return;
    }
    if (t->failed) {
        print("resume: thread " + std::to_string(index) + " failed and cannot go on");
        return;
    }
    current_ = t;
    t->running = true;
    t->sleep = 0;
    runToSuspension(std::move(t));
}

void Machine::resume(ThreadRef ref) {
    if (ref.index < 1 || ref.index > static_cast<int>(loops_.size())) return;
    if (loops_[ref.index - 1]->serial != ref.serial) return;
    resume(ref.index);
}

int Machine::stop() {
    if (!current_) return 0;
    current_->running = false;
    return currentLoopIdx().value_or(0);
}

void Machine::sleep(double seconds) {
    if (!current_) return;
    if (!(seconds > 0)) seconds = 0.001;
    current_->running = false;
    current_->sleep = seconds;
}

void Machine::update(double dt) {
    for (size_t i = 0; i < loops_.size(); ++i) {
        ScriptThread& t = *loops_[i];
        if (!t.alive || t.running || t.executing || t.failed || !(t.sleep > 0)) continue;
        t.sleep -= dt;
        if (t.sleep <= 0) {
            t.sleep = 0;
            resume(static_cast<int>(i) + 1);
        }
    }
}

void Machine::returnValue(Value v) {
    if (current_) current_->returnValue = std::move(v);
}

void Machine::returnValueOnThread(Value v, int index) {
    if (index < 1 || index > static_cast<int>(loops_.size()))
        throw ScriptError("returnValueOnThread: no thread " + std::to_string(index));
    loops_[index - 1]->returnValue = std::move(v);
}

std::optional<int> Machine::currentLoopIdx() const {
    if (!current_) return std::nullopt;
    int i = current_->index;
    if (i >= 1 && i <= static_cast<int>(loops_.size()) && loops_[i - 1] == current_) return i;
    return std::nullopt;
}

ThreadRef Machine::currentRef() const {
    auto i = currentLoopIdx();
    return i ? ThreadRef{*i, current_->serial} : ThreadRef{};
}

ThreadRef Machine::refOf(int index) const {
    if (index < 1 || index > static_cast<int>(loops_.size())) return {};
    return ThreadRef{index, loops_[index - 1]->serial};
}

void Machine::removeLoop(const std::shared_ptr<ScriptThread>& t) {
    t->alive = false;
    while (!loops_.empty() && !loops_.back()->alive) loops_.pop_back();
}

void Machine::GotoBookmark(const std::string& label) {
    if (!current_) return;
    current_->pendingLabel = label;
    current_->hasPendingLabel = true;
    if (!current_->running) {
        if (auto i = currentLoopIdx()) resume(*i);
    }
}

void Machine::resumeAndGoBookmark(int index, const std::string& label) {
    if (index < 1 || index > static_cast<int>(loops_.size()))
        throw ScriptError("resumeAndGoBookmark: no thread " + std::to_string(index));
    if (!loops_[index - 1]->alive) return;
    current_ = loops_[index - 1];
    GotoBookmark(label);
}

std::pair<std::string, int> Machine::chooseBookmark(const std::string& macroName, const std::string& label) const {
    if (label.empty()) return {macroName, 1};
    if (const LabelTable* own = labels(macroName))
        if (const int* i = findLabel(*own, label)) return {macroName, *i};
    if (auto owner = findLabelOwner(label)) return *owner;
    return {macroName, 1};
}

void Machine::GotoBookmarkNewCall(const std::string& label) {
    auto [name, start] = chooseBookmark(current_ ? current_->macro : std::string(), label);
    call(name, start);
}

void Machine::_return() {
    if (current_) current_->forceReturn = true;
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
    if (flushClock_ > 1) {
        if (hooks.VarFlush) hooks.VarFlush();
        flushClock_ = 0;
    }
}

}  // namespace vm
