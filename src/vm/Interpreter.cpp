/*
 * Steps a script thread through its stack of macro frames until it ends, is suspended or fails. An
 * instruction first runs its argument actions, each of which may push a macro frame; when that
 * frame exits, its return value lands in the waiting frame's results, and the body runs once the
 * actions are done. Jumps are recorded as a pending label and resolved at the next step. Since the
 * whole state sits in the thread and its frames, a suspended run can be continued by calling run
 * again.
 */
#include "vm/Interpreter.h"

#include "vm/Machine.h"
#include "vm/TryCatch.h"

namespace vm {

// Anything derived from std::exception that leaves execute marks the thread as failed and is
// printed; the frames stay as they were.
RunResult Interpreter::run(ScriptThread& t, size_t& steps) {
    try {
        return execute(t, steps);
    } catch (const std::exception& e) {
        t.failed = true;
        vm_.print(e.what());
        return RunResult::Failed;
    }
}

// Pushes a frame for the macro, after setting its argument variables. False means that there is no
// such macro: a message is printed, and neither frames nor variables are touched.
bool Interpreter::enter(ScriptThread& t, const std::string& name, const Action* by, int startIndex,
                        const std::vector<Value>* callerResults) {
    const MacroEntry* m = vm_.macro(name);
    if (!m) {
        vm_.print(std::string(kMissingMacroMessage) + name);
        return false;
    }
    if (t.frames.size() >= Machine::kMaxFrames)
        throw ScriptError("thread " + std::to_string(t.index) + ": macros nested too deeply entering '" + name + "'");
    auto code = m->code;
    if (by && by->hasArguments) {
        static const std::vector<Value> none;
        const auto& results = callerResults ? *callerResults : none;
        // Each argument is stored before the next is evaluated, so a later expression sees the
        // variables set by earlier ones.
        for (const auto& arg : by->arguments) vm_.vars().set(arg.variable, eval(arg.value, vm_.vars(), results));
    }
    Frame f;
    f.macro = name;
    f.code = std::move(code);
    // Instruction positions count from 1; a start of 0 means the beginning.
    f.index = startIndex > 0 ? startIndex : 1;
    f.enteredBy = by;
    t.frames.push_back(std::move(f));
    return true;
}

// Pops the top frame, unsets the argument variables it was entered with and passes its return
// value on. The value is reset to 0 at once, so a macro that returns nothing yields 0 and not the
// value of an earlier one.
void Interpreter::exitFrame(ScriptThread& t) {
    if (const Action* by = t.frames.back().enteredBy; by && by->hasArguments)
        for (const auto& arg : by->arguments) vm_.vars().set(arg.variable, Value());
    Value v = std::move(t.returnValue);
    t.returnValue = 0.0;
    t.frames.pop_back();
    if (t.frames.empty()) return;
    Frame& parent = t.frames.back();
    // Only a frame waiting in an action takes the value; after a label subroutine it is dropped.
    // With argIndex 2 and no results yet, the list grows to two and the value goes to results[1].
    if (parent.phase == Frame::Phase::InAction) {
        size_t k = static_cast<size_t>(parent.argIndex);
        if (parent.results.size() < k) parent.results.resize(k);
        parent.results[k - 1] = std::move(v);
    }
}

void Interpreter::runBody(ScriptThread& t, const Frame& f, const Instruction& ins) {
    using B = Instruction::Body;
    switch (ins.body) {
    case B::None: return;
    case B::Assign: vm_.assign(ins.name, eval(ins.expr, vm_.vars(), f.results)); return;
    case B::Test:
        // Only records the label. The jump itself happens at the next step of execute, which
        // overrides the index already moved on.
        if (evalTest(ins.expr, vm_.vars(), f.results).isFalse()) {
            t.pendingLabel = ins.elseLabel;
            t.hasPendingLabel = true;
        }
        return;
    case B::Return: vm_.returnValue(eval(ins.expr, vm_.vars(), f.results)); return;
    case B::Handler: {
        const Handler* h = vm_.handlers.find(ins.name);
        if (!h || !*h) throw ScriptError("attempt to call a nil value (global '" + ins.name + "')");
        Handler run = *h;  // the handler may rebind its own name
        run(vm_);
        return;
    }
    case B::Text:
    case B::Markup: return;
    }
}

// Runs the argument actions of the frame's instruction from position `from`. Returns true when an
// action entered a macro (the frame now waits for it), false when the instruction is done.
bool Interpreter::runActions(ScriptThread& t, size_t fi, int from) {
    const Instruction& ins = t.frames[fi].code->code[static_cast<size_t>(t.frames[fi].index) - 1];
    // Positions start at 1, and from is one past the action that has just finished when the
    // instruction is resumed.
    for (int k = from; k <= static_cast<int>(ins.pre.size()); ++k) {
        Frame& f = t.frames[fi];
        // Position and phase must be set before a macro is entered, because exitFrame uses them to
        // find the slot for its value.
        f.argIndex = k;
        f.phase = Frame::Phase::InAction;
        const Action& a = ins.pre[static_cast<size_t>(k) - 1];
        bool entered;
        if (a.type == Action::Type::Script) {
            Value file = vm_.ARGU(kScriptMacro, "파일명", Value(""));
            Value run = vm_.ARGU(kScriptMacro, "실행", Value("예"));
            std::string name = file.toText();
            vm_.OpenHBX(name);
            // The opened file is entered as a macro of the same name, without argument variables.
            // When "실행" is not "예" it is only opened, and no result is stored for this position.
            entered = run.isText() && run.text() == "예" && enter(t, name, nullptr, 0, &t.frames[fi].results);
            if (!entered && run.isText() && run.text() == "예") {
                Frame& g = t.frames[fi];
                if (g.results.size() < static_cast<size_t>(k)) g.results.resize(static_cast<size_t>(k));
                g.results[static_cast<size_t>(k) - 1] = 0.0;
            }
        } else {
            entered = enter(t, a.macro, &a, 0, &f.results);
            if (!entered) {
                // Fetched anew from the vector, as references to frames do not survive a push. An
                // action whose macro does not exist counts as 0, and the loop goes on.
                Frame& g = t.frames[fi];
                if (g.results.size() < static_cast<size_t>(k)) g.results.resize(static_cast<size_t>(k));
                g.results[static_cast<size_t>(k) - 1] = 0.0;
            }
        }
        // The frame stays in the InAction phase; execute comes back here with the next position
        // after the entered macro has exited.
        if (entered) return true;
    }
    Frame& f = t.frames[fi];
    f.phase = Frame::Phase::Stepping;
    f.argIndex = 1;
    // Moved on before the body runs, so that after an error, which the Catch prints with macro and
    // line, the thread continues with the next instruction instead of repeating this one.
    f.index += 1;
    Try([&] { runBody(t, t.frames[fi], ins); },
        Catch([&](const std::string& msg) { vm_.print(t.frames[fi].macro + " (line " + std::to_string(ins.line) + "): " + msg); }));
    // Comes after the body, which has set the return value that exitFrame passes on.
    if (ins.kind == kReturn) exitFrame(t);
    return false;
}

RunResult Interpreter::execute(ScriptThread& t, size_t& steps) {
    // A continue also passes through ++steps, so popping a frame or resuming an action counts
    // towards the limit as well.
    for (;; ++steps) {
        if (t.frames.empty()) return RunResult::Ended;
        if (steps >= vm_.maxStepsWithoutPause)
            throw ScriptError("thread " + std::to_string(t.index) + " (" + t.macro + ") ran " + std::to_string(steps) +
                              " steps without pausing and was stopped");
        size_t fi = t.frames.size() - 1;
        Frame* f = &t.frames[fi];
        switch (f->phase) {
        case Frame::Phase::InAction: {
            // The result is not needed: the next turn looks at the top frame again, whether that
            // is a newly entered macro or this one.
            runActions(t, fi, f->argIndex + 1);
            continue;
        }
        case Frame::Phase::InLabel:
            // The label subroutine has ended, so the frame goes on where it left off.
            f->index = f->resumeIndex;
            f->phase = Frame::Phase::Stepping;
            break;
        case Frame::Phase::Stepping:
            // A frame suspended earlier skips the forced return and the running check once.
            // Without this, it would be suspended again before its next instruction whenever
            // running is still false.
            if (f->paused) {
                f->paused = false;
            } else {
                if (t.forceReturn) {
                    t.forceReturn = false;
                    exitFrame(t);
                    continue;
                }
                if (!t.running) {
                    f->paused = true;
                    return RunResult::Suspended;
                }
            }
            if (t.hasPendingLabel) {
                std::string label = std::move(t.pendingLabel);
                t.pendingLabel.clear();
                t.hasPendingLabel = false;
                // A label in the current macro wins over the same label elsewhere. One found
                // nowhere is ignored, and the thread goes on at the current index.
                if (const int* i = vm_.labelTable().indexIn(f->macro, label)) {
                    f->index = *i;
                } else if (auto owner = vm_.findLabelOwner(label)) {
                    // A label of another macro runs that macro from the label as a subroutine.
                    f->resumeIndex = f->index;
                    // For a jump at 5 the index is already 6: resumeIndex keeps 6, the index shows
                    // 5 while the subroutine runs, and the InLabel phase restores 6.
                    f->index -= 1;
                    f->phase = Frame::Phase::InLabel;
                    // A macro missing from the macro table ends at once: the label phase goes on.
                    enter(t, owner->first, nullptr, owner->second, nullptr);
                    continue;
                }
            }
            break;
        }
        f = &t.frames[fi];
        // Drops one frame per turn until the stack is empty and the thread ends. A parent still
        // waiting in an action first finishes that instruction.
        if (t.hyper != ScriptThread::Hyper::None) {
            exitFrame(t);
            continue;
        }
        // Running past the last instruction acts as a return.
        if (f->index < 1 || f->index > static_cast<int>(f->code->code.size())) {
            exitFrame(t);
            continue;
        }
        const Instruction& ins = f->code->code[static_cast<size_t>(f->index) - 1];
        switch (ins.kind) {
        case kStatement:
        case kConditional:
        case kCall:
        case kReturn:
            // Results belong to one instruction; without clearing, the last one's values would be
            // read at these positions.
            f->results.clear();
            runActions(t, fi, 1);
            continue;
        case kText:
            // Moved on before the hook is called, so a thread that the hook stops resumes after
            // this text and does not write it twice.
            f->index += 1;
            if (!vm_.hooks.addText) throw ScriptError("there is no text window to write into");
            vm_.hooks.addText(vm_, ins.texts);
            continue;
        case kMarkup:
            f->index += 1;
            if (!vm_.hooks.addMarkup) throw ScriptError("there is no text window to write into");
            vm_.hooks.addMarkup(vm_, ins.name, ins.texts);
            continue;
        case kJump:
            // The index still moves on below, so an unknown label simply falls through to the next
            // instruction.
            t.pendingLabel = ins.name;
            t.hasPendingLabel = true;
            break;
        case kHyperGoto:
            t.hyper = ScriptThread::Hyper::Label;
            t.hyperLabel = ins.name;
            break;
        default: break;
        }
        t.frames[fi].index += 1;
    }
}

}  // namespace vm
