/*
 * Captures the machine's variables, macros, labels, triggers and live threads as plain data,
 * converts that data to and from JSON, and rebuilds a machine from it. A load goes through
 * stateFromJson, which judges only the shape, then checkState, which matches the data against real
 * instruction lists, then setState, which tears down and rebuilds. Saved frames carry no pointers:
 * code is looked up by macro name, and the calling action is found again from the parent frame's
 * indices. The lists in a CheckedState run parallel to those in its state, so neither may be
 * reordered alone.
 */
#include "vm/VmState.h"

#include <algorithm>
#include <map>
#include <optional>

#include "native/JsonText.h"
#include "vm/values/ValueJson.h"

namespace vm {

std::pair<VmState, std::vector<int>> getState(const Machine& vm) {
    VmState s;
    vm.vars().forEach([&](const std::string& k, const Value& v) {
        // Persistent names are left out here and skipped again in setState, so a restore does not
        // overwrite them.
        if (!isPersistentName(k)) s.vg.emplace_back(k, v);
    });
    // Sorting makes the capture independent of the store's iteration order.
    std::sort(s.vg.begin(), s.vg.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    for (const auto& [name, entry] : vm.macroTable()) s.fns.emplace_back(name, entry.source);
    for (const auto& [name, table] : vm.labelTable()) s.bm.emplace_back(name, table ? *table : LabelTable{});
    for (const auto& t : vm.vars().triggers()) s.vtg.push_back({t.id, t.variable, t.action->stored});
    std::vector<int> map;
    // Entries skipped here still get a -1, which keeps the map lined up with the thread list:
    // live, ended, live gives {1, -1, 2}.
    for (const auto& t : vm.loops()) {
        if (!t->alive || t->failed) {
            map.push_back(-1);
            continue;
        }
        SavedThread st;
        st.begin = t->macro;
        st.running = t->running;
        st.sleep = t->sleep;
        for (const auto& f : t->frames)
            st.frames.push_back({f.macro, f.index, f.argIndex, f.paused, f.results, f.phase, f.resumeIndex});
        s.loops.push_back(std::move(st));
        map.push_back(static_cast<int>(s.loops.size()));
    }
    return {std::move(s), std::move(map)};
}

namespace {

using CodeMap = std::map<std::string, std::shared_ptr<const MacroCode>>;

std::string where(size_t thread, size_t frame) {
    return "thread " + std::to_string(thread + 1) + ", frame " + std::to_string(frame + 1) + ": ";
}

// Checks one saved chain against the instruction lists it will run; returns an error or nothing.
std::optional<std::string> checkChain(const SavedThread& st, size_t ti, const CodeMap& fns, const Machine& vm,
                                      std::vector<std::shared_ptr<const MacroCode>>& codes) {
    if (st.frames.empty()) return "thread " + std::to_string(ti + 1) + " has no frames";
    if (st.frames.size() > Machine::kMaxFrames) return "thread " + std::to_string(ti + 1) + " has too many frames";
    if (st.frames[0].macro != st.begin)
        return "thread " + std::to_string(ti + 1) + " begins at '" + st.begin + "' but its first frame is '" +
               st.frames[0].macro + "'";
    // Written as a negation so that NaN is refused along with negative times.
    if (!(st.sleep >= 0) || st.sleep > 1e9) return "thread " + std::to_string(ti + 1) + " has a bad sleep time";
    codes.clear();
    for (size_t i = 0; i < st.frames.size(); ++i) {
        const SavedFrame& f = st.frames[i];
        std::shared_ptr<const MacroCode> code;
        // Saved macros win over those the machine has now, since setState registers them before
        // the frames run.
        if (auto it = fns.find(f.macro); it != fns.end()) code = it->second;
        else if (const MacroEntry* e = vm.macro(f.macro)) code = e->code;
        if (!code) return where(ti, i) + "no module defines the macro '" + f.macro + "'";
        codes.push_back(code);
        const int n = static_cast<int>(code->code.size());
        const bool innermost = i + 1 == st.frames.size();
        // Exactly the last frame may be between steps. This also means that the code below, which
        // handles waiting frames, can read frames[i + 1].
        if (innermost != (f.phase == Frame::Phase::Stepping))
            return where(ti, i) + (innermost ? "the innermost frame must be between steps" : "an outer frame must wait for the next");
        if (f.phase == Frame::Phase::Stepping) {
            // One past the end is allowed, the place after the last instruction: with 5
            // instructions, 1 to 6 pass.
            if (f.index < 1 || f.index > n + 1) return where(ti, i) + "instruction index out of range";
            continue;
        }
        if (f.phase == Frame::Phase::InLabel) {
            // A label wait may have index 0 and needs no argument action, so the tests further
            // down do not apply to it; resumeIndex may be one past the end.
            if (f.index < 0 || f.index > n || f.resumeIndex < 1 || f.resumeIndex > n + 1)
                return where(ti, i) + "instruction index out of range";
            continue;
        }
        // From here the frame waits inside an argument action, so its index must name a real
        // instruction: with 5 instructions, 6 is refused. setState later indexes code and pre by
        // these numbers without testing them again.
        if (f.index < 1 || f.index > n) return where(ti, i) + "instruction index out of range";
        const Instruction& ins = code->code[static_cast<size_t>(f.index) - 1];
        if (f.argIndex < 1 || f.argIndex > static_cast<int>(ins.pre.size()))
            return where(ti, i) + "argument action index out of range";
        // Results are kept by position, one for each argument action, so there can be fewer but
        // not more.
        if (f.results.size() > ins.pre.size()) return where(ti, i) + "more argument results than actions";
        // For action types other than Call, the next frame may be any macro that has code.
        const Action& a = ins.pre[static_cast<size_t>(f.argIndex) - 1];
        if (a.type == Action::Type::Call && st.frames[i + 1].macro != a.macro)
            return where(ti, i) + "the call at this instruction enters '" + a.macro + "', not '" +
                   st.frames[i + 1].macro + "'";
    }
    return std::nullopt;
}

}  // namespace

std::variant<CheckedState, std::string> checkState(Machine& vm, VmState state) {
    CheckedState c;
    CodeMap fns;
    try {
        for (const auto& [name, src] : state.fns) {
            auto code = vm.recreate(src);
            // The same code object goes into the lookup map and into c.fns, so frames are checked
            // against the very list that will be registered.
            fns[name] = code;
            c.fns.emplace_back(name, std::move(code));
        }
    } catch (const std::exception& e) {
        return std::string("cannot re-create a macro: ") + e.what();
    }
    for (const auto& t : state.vtg) {
        // Without the hook any saved trigger fails the check, while a state with no triggers still
        // passes.
        std::optional<TriggerAction> act = vm.hooks.makeTriggerAction ? vm.hooks.makeTriggerAction(t.action) : std::nullopt;
        if (!act) return "cannot re-create the action of variable trigger '" + t.id + "'";
        c.actions.push_back(std::move(*act));
    }
    c.codes.resize(state.loops.size());
    for (size_t i = 0; i < state.loops.size(); ++i)
        if (auto err = checkChain(state.loops[i], i, fns, vm, c.codes[i])) return *err;
    // The state is moved into the result last, because the loops before it still read from it.
    c.state = std::move(state);
    return c;
}

RestoreResult setState(Machine& vm, const VmState& state, int a, int b) {
    // Tested before checkState so that a restore bound to be refused does not re-create macros
    // first.
    if (vm.isExecuting()) {
        RestoreResult r;
        r.error = "a state cannot be restored from inside a running script thread";
        return r;
    }
    auto checked = checkState(vm, state);
    if (auto* err = std::get_if<std::string>(&checked)) {
        RestoreResult r;
        r.error = std::move(*err);
        return r;
    }
    return setState(vm, std::get<CheckedState>(std::move(checked)), a, b);
}

RestoreResult setState(Machine& vm, CheckedState checked, int a, int b,
                       const std::function<void(const RestoreResult&)>& beforeRun) {
    RestoreResult r;
    if (vm.isExecuting()) {
        r.error = "a state cannot be restored from inside a running script thread";
        return r;
    }
    // A reference into checked, so checked must stay in place; only its trigger actions are moved
    // out below.
    const VmState& state = checked.state;
    // Must come before the variables are set: discarding erases argument variables, and a saved
    // variable of the same name would be lost.
    vm.discardThreads();
    for (const auto& [name, v] : state.vg)
        if (!isPersistentName(name)) vm.vars().set(name, v);
    for (size_t i = 0; i < state.fns.size(); ++i)
        vm.registerMacro(state.fns[i].first, MacroEntry{checked.fns[i].second, state.fns[i].second});
    for (const auto& [name, table] : state.bm) vm.setLabels(name, std::make_shared<const LabelTable>(table));
    for (size_t i = 0; i < state.vtg.size(); ++i)
        vm.vars().registVariableTrigger(state.vtg[i].id, state.vtg[i].variable, std::move(checked.actions[i]));

    // Every thread is made before any runs, so that a thread resumed at once finds the others at
    // their new indices.
    std::vector<std::shared_ptr<ScriptThread>> made;
    for (size_t p = 0; p < state.loops.size(); ++p) {
        const SavedThread& st = state.loops[p];
        // Failed threads outlive the teardown and keep their slots, so new indices need not match
        // saved positions: with one failed thread at 1, positions 1 and 2 become 2 and 3.
        auto t = vm.newThread(st.begin);
        // Held paused whatever was saved; the last loop resumes those that were running.
        t->running = false;
        t->sleep = st.sleep;
        for (size_t i = 0; i < st.frames.size(); ++i) {
            const SavedFrame& sf = st.frames[i];
            Frame f;
            f.macro = sf.macro;
            f.code = checked.codes[p][i];
            f.index = sf.index;
            f.argIndex = sf.argIndex;
            f.results = sf.results;
            f.phase = sf.phase;
            f.resumeIndex = sf.resumeIndex;
            if (i > 0) {
                // This reference is used only before push_back, which may move the frames. The
                // address kept in enteredBy points into the parent's instruction list, which does
                // not move with them.
                const Frame& parent = t->frames.back();
                if (parent.phase == Frame::Phase::InAction) {
                    const Action& act =
                        parent.code->code[static_cast<size_t>(parent.index) - 1].pre[static_cast<size_t>(parent.argIndex) - 1];
                    if (act.type == Action::Type::Call) f.enteredBy = &act;
                    else vm.OpenHBX(sf.macro);  // a scene run by "스크립트" registers itself again
                }
            }
            t->frames.push_back(std::move(f));
        }
        made.push_back(t);
        r.threads.push_back(t->index);
    }
    r.a = r.indexOf(a);
    r.b = r.indexOf(b);
    if (beforeRun) beforeRun(r);
    for (size_t p = 0; p < made.size(); ++p) {
        vm.startRestoredThread(made[p]);
        // The saved flag decides, since t->running was cleared above. A thread saved asleep is not
        // resumed, as that would zero its remaining sleep; update wakes it later.
        if (state.loops[p].running) vm.resume(r.threads[p]);
    }
    return r;
}

// JSON form. Names go through the text encoding too: module text is not always valid UTF-8.

namespace {

using nlohmann::json;

// The words are part of the saved format and must match those stateFromJson compares with,
// whatever the enum's order.
const char* phaseName(Frame::Phase p) {
    switch (p) {
    case Frame::Phase::Stepping: return "step";
    case Frame::Phase::InAction: return "action";
    case Frame::Phase::InLabel: return "label";
    }
    return "step";
}

// Thrown by the small readers below and caught once in stateFromJson, which turns it into the
// returned message.
struct Bad {
    std::string what;
};

std::string text(const json& j, const char* what) {
    auto s = native::scalarFromJson(j);
    if (!s || s->kind != native::JsonScalar::Kind::Text) throw Bad{std::string(what) + " must be a text"};
    return s->text;
}
int integer(const json& j, const char* what) {
    // Read as long long first, so that 5000000000 is refused rather than cut down to an int.
    // Tighter limits on frame indices are left to checkChain.
    if (!j.is_number_integer() || j.get<long long>() < -1 || j.get<long long>() > 1000000000)
        throw Bad{std::string(what) + " must be a whole number"};
    return j.get<int>();
}
bool boolean(const json& j, const char* what) {
    if (!j.is_boolean()) throw Bad{std::string(what) + " must be true or false"};
    return j.get<bool>();
}
const json& field(const json& j, const char* key) {
    // The result refers into the document, so callers can loop over it directly; the document must
    // outlive it.
    if (!j.is_object() || !j.contains(key)) throw Bad{std::string("missing field '") + key + "'"};
    return j.at(key);
}
const json& array(const json& j, const char* what) {
    if (!j.is_array()) throw Bad{std::string(what) + " must be a list"};
    return j;
}
Value value(const json& j, const char* what) {
    auto v = valueFromJson(j);
    if (!v) throw Bad{std::string(what) + " is not a stored value"};
    return *v;
}
const json& pair(const json& j, const char* what) {
    if (!j.is_array() || j.size() != 2) throw Bad{std::string(what) + " must be a pair"};
    return j;
}

}  // namespace

nlohmann::json stateToJson(const VmState& s) {
    json vg = json::array(), fns = json::array(), bm = json::array(), vtg = json::array(), loops = json::array();
    // Pairs in a list rather than object keys, because a JSON object here would sort its keys and
    // lose the registration order of fns and bm.
    for (const auto& [k, v] : s.vg) vg.push_back({native::textToJson(k), valueToJson(v)});
    for (const auto& [k, src] : s.fns) {
        // The reader tells the two forms apart by the presence of "builtin" alone.
        json m = src.kind == MacroSource::Kind::Builtin
                     ? json{{"builtin", native::textToJson(src.entry)}}
                     : json{{"module", native::textToJson(src.modulePath)}, {"entry", native::textToJson(src.entry)}};
        fns.push_back({native::textToJson(k), m});
    }
    for (const auto& [k, table] : s.bm) {
        json labels = json::array();
        for (const auto& [l, i] : table) labels.push_back({native::textToJson(l), i});
        bm.push_back({native::textToJson(k), labels});
    }
    for (const auto& t : s.vtg)
        vtg.push_back({{"id", native::textToJson(t.id)}, {"variable", native::textToJson(t.variable)}, {"action", t.action}});
    for (const auto& t : s.loops) {
        json frames = json::array();
        for (const auto& f : t.frames) {
            json results = json::array();
            for (const auto& v : f.results) results.push_back(valueToJson(v));
            frames.push_back({{"macro", native::textToJson(f.macro)}, {"index", f.index}, {"argIndex", f.argIndex},
                              {"paused", f.paused}, {"results", results}, {"phase", phaseName(f.phase)},
                              {"resumeIndex", f.resumeIndex}});
        }
        loops.push_back({{"begin", native::textToJson(t.begin)}, {"running", t.running}, {"sleep", t.sleep}, {"frames", frames}});
    }
    return {{"vg", vg}, {"fns", fns}, {"bm", bm}, {"vtg", vtg}, {"loops", loops}};
}

std::variant<VmState, std::string> stateFromJson(const nlohmann::json& j) {
    VmState s;
    try {
        if (!j.is_object()) throw Bad{"the state must be a JSON object"};
        for (const auto& e : array(field(j, "vg"), "vg")) {
            const json& p = pair(e, "a vg entry");
            s.vg.emplace_back(text(p[0], "a variable name"), value(p[1], "a variable's value"));
        }
        for (const auto& e : array(field(j, "fns"), "fns")) {
            const json& p = pair(e, "an fns entry");
            MacroSource src;
            if (p[1].is_object() && p[1].contains("builtin")) {
                src.kind = MacroSource::Kind::Builtin;
                src.entry = text(p[1]["builtin"], "a built-in macro");
            } else {
                src.modulePath = text(field(p[1], "module"), "a module path");
                src.entry = text(field(p[1], "entry"), "a module entry");
            }
            s.fns.emplace_back(text(p[0], "a macro name"), std::move(src));
        }
        for (const auto& e : array(field(j, "bm"), "bm")) {
            const json& p = pair(e, "a bm entry");
            LabelTable table;
            for (const auto& l : array(p[1], "a label table")) {
                const json& lp = pair(l, "a label");
                table.emplace_back(text(lp[0], "a label name"), integer(lp[1], "a label index"));
            }
            s.bm.emplace_back(text(p[0], "a macro name"), std::move(table));
        }
        // The action is kept as raw JSON; whether it can be used is decided by makeTriggerAction
        // during the check.
        for (const auto& e : array(field(j, "vtg"), "vtg"))
            s.vtg.push_back({text(field(e, "id"), "a trigger id"), text(field(e, "variable"), "a trigger variable"),
                             field(e, "action")});
        for (const auto& e : array(field(j, "loops"), "loops")) {
            SavedThread t;
            t.begin = text(field(e, "begin"), "a thread's macro");
            t.running = boolean(field(e, "running"), "running");
            const json& sleep = field(e, "sleep");
            // Whole numbers and fractions both pass; a negative time such as -1 is read here and
            // refused later by checkChain.
            if (!sleep.is_number()) throw Bad{"sleep must be a number"};
            t.sleep = sleep.get<double>();
            for (const auto& fj : array(field(e, "frames"), "frames")) {
                SavedFrame f;
                f.macro = text(field(fj, "macro"), "a frame's macro");
                f.index = integer(field(fj, "index"), "index");
                f.argIndex = integer(field(fj, "argIndex"), "argIndex");
                f.paused = boolean(field(fj, "paused"), "paused");
                for (const auto& v : array(field(fj, "results"), "results")) f.results.push_back(value(v, "a result"));
                // A value that is not text equals none of the words and so ends in the error too.
                const json& ph = field(fj, "phase");
                if (ph == "step") f.phase = Frame::Phase::Stepping;
                else if (ph == "action") f.phase = Frame::Phase::InAction;
                else if (ph == "label") f.phase = Frame::Phase::InLabel;
                else throw Bad{"phase must be step, action or label"};
                f.resumeIndex = integer(field(fj, "resumeIndex"), "resumeIndex");
                t.frames.push_back(std::move(f));
            }
            s.loops.push_back(std::move(t));
        }
    } catch (const Bad& b) {
        return "malformed state: " + b.what;
    }
    return s;
}

}  // namespace vm
