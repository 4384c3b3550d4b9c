/*
 * Keeps the list of script threads and drives them through start, pause, wake and end. call,
 * resume and update lead to run, which hands a thread to the interpreter and, when it ended by a
 * hyper-goto, goes on with the next thread in the same loop. Most other operations leave requests
 * in the fields of current_, which can differ from executing_. A slot stays put while its thread
 * lives, since ended threads are popped only from the tail.
 */
#include "vm/ThreadList.h"

#include "vm/Interpreter.h"
#include "vm/Machine.h"

namespace vm {

std::shared_ptr<ScriptThread> ThreadList::newThread(const std::string& macroName) {
    auto t = std::make_shared<ScriptThread>();
    t->macro = macroName;
    // Indices are reused after the tail is popped, so the serial is what tells a new thread from
    // an earlier one at the same index.
    t->serial = nextSerial_++;
    loops_.push_back(t);
    t->index = static_cast<int>(loops_.size());
    current_ = t;
    return t;
}

void ThreadList::call(const std::string& macroName, int startIndex) {
    if (!vm_.macro(macroName)) vm_.OpenHBX(macroName);
    if (!vm_.macro(macroName)) return;
    auto t = newThread(macroName);
    interpreter_.enter(*t, macroName, nullptr, startIndex, nullptr);
    run(std::move(t));
}

void ThreadList::discardThreads(VariableStore& vars) {
    for (const auto& t : loops_) {
        if (!t->alive || t->failed || t->executing) continue;
        // Innermost first: a frame's enteredBy can point into the code that its parent frame
        // holds, so the parent must still be there.
        while (!t->frames.empty()) {
            if (const Action* by = t->frames.back().enteredBy; by && by->hasArguments)
                for (const auto& arg : by->arguments) vars.eraseRaw(arg.variable);
            t->frames.pop_back();
        }
        t->alive = false;
    }
    while (!loops_.empty() && !loops_.back()->alive) loops_.pop_back();
}

RunResult ThreadList::run(std::shared_ptr<ScriptThread> t) {
    auto outer = executing_;
    size_t steps = 0;  // shared by the threads that hyper-gotos start from this one
    RunResult result = RunResult::Ended;
    while (t) {
        if (runDepth_ >= Machine::kMaxNestedRuns) {
            t->failed = true;
            vm_.print("thread " + std::to_string(t->index) + " (" + t->macro +
                      "): threads started from inside other threads nested too deeply");
            result = RunResult::Failed;
            break;
        }
        ++runDepth_;
        t->executing = true;
        executing_ = t;
        result = interpreter_.run(*t, steps);
        t->executing = false;
        executing_ = outer;
        --runDepth_;
        if (t->failed) result = RunResult::Failed;
        if (result != RunResult::Ended) break;
        // The end of a thread; a hyper-goto starts the next one here, without growing the stack.
        bool hyper = t->hyper == ScriptThread::Hyper::Label;
        std::string label = t->hyperLabel, from = t->macro;
        // Removed before the next thread is made, so that a thread ending at the tail hands on its
        // index: the last of three ends, and its successor is number 3 again.
        removeLoop(t);
        t.reset();
        if (hyper) {
            auto [name, start] = vm_.bookmark(from, label);
            if (!vm_.macro(name)) vm_.OpenHBX(name);
            if (!vm_.macro(name)) break;
            t = newThread(name);
            interpreter_.enter(*t, name, nullptr, start, nullptr);
        }
    }
    // A nested run gives current_ back to the thread it interrupted; an outermost run leaves it on
    // the last thread, which may have ended.
    if (outer) current_ = outer;
    return result;
}

void ThreadList::resume(int index) {
    if (index < 1 || index > static_cast<int>(loops_.size())) return;
    auto t = loops_[index - 1];
    if (!t->alive) return;
    // Its loop is already on the native stack, so only the pause request is taken back; a second
    // run would work on the same frames.
    if (t->executing) {
        t->running = true;
        t->sleep = 0;
        vm_.print("resume: thread " + std::to_string(index) + " is running already");
        return;
    }
    if (t->failed) {
        vm_.print("resume: thread " + std::to_string(index) + " failed and cannot go on");
        return;
    }
    current_ = t;
    t->running = true;
    t->sleep = 0;
    run(std::move(t));
}

void ThreadList::resume(ThreadRef ref) {
    if (ref.index < 1 || ref.index > static_cast<int>(loops_.size())) return;
    if (loops_[ref.index - 1]->serial != ref.serial) return;
    resume(ref.index);
}

int ThreadList::stop() {
    if (!current_) return 0;
    current_->running = false;
    return currentLoopIdx().value_or(0);
}

void ThreadList::sleep(double seconds) {
    if (!current_) return;
    // Zero, negative and NaN all become a short positive time, since update does not wake a thread
    // whose sleep is 0.
    if (!(seconds > 0)) seconds = 0.001;
    current_->running = false;
    current_->sleep = seconds;
}

void ThreadList::update(double dt) {
    // By index with the size read afresh, because a resumed thread can grow or shrink loops_.
    for (size_t i = 0; i < loops_.size(); ++i) {
        ScriptThread& t = *loops_[i];
        if (!t.alive || t.running || t.executing || t.failed || !(t.sleep > 0)) continue;
        t.sleep -= dt;
        if (t.sleep <= kSleepTolerance) {
            t.sleep = 0;
            resume(static_cast<int>(i) + 1);
        }
    }
}

void ThreadList::returnValue(Value v) {
    if (current_) current_->returnValue = std::move(v);
}

void ThreadList::returnValueOnThread(Value v, int index) {
    if (index < 1 || index > static_cast<int>(loops_.size()))
        throw ScriptError("returnValueOnThread: no thread " + std::to_string(index));
    loops_[index - 1]->returnValue = std::move(v);
}

std::optional<int> ThreadList::currentLoopIdx() const {
    if (!current_) return std::nullopt;
    // current_ may have ended and lost its slot to another thread, so the slot must hold the very
    // same object.
    int i = current_->index;
    if (i >= 1 && i <= static_cast<int>(loops_.size()) && loops_[i - 1] == current_) return i;
    return std::nullopt;
}

ThreadRef ThreadList::currentRef() const {
    auto i = currentLoopIdx();
    return i ? ThreadRef{*i, current_->serial} : ThreadRef{};
}

ThreadRef ThreadList::refOf(int index) const {
    if (index < 1 || index > static_cast<int>(loops_.size())) return {};
    return ThreadRef{index, loops_[index - 1]->serial};
}

void ThreadList::removeLoop(const std::shared_ptr<ScriptThread>& t) {
    // With threads 1 to 3, ending 2 only marks it; ending 3 then drops both and leaves one slot.
    t->alive = false;
    while (!loops_.empty() && !loops_.back()->alive) loops_.pop_back();
}

void ThreadList::GotoBookmark(const std::string& label) {
    if (!current_) return;
    current_->pendingLabel = label;
    current_->hasPendingLabel = true;
    if (!current_->running) {
        if (auto i = currentLoopIdx()) resume(*i);
    }
}

void ThreadList::resumeAndGoBookmark(int index, const std::string& label) {
    if (index < 1 || index > static_cast<int>(loops_.size()))
        throw ScriptError("resumeAndGoBookmark: no thread " + std::to_string(index));
    if (!loops_[index - 1]->alive) return;
    current_ = loops_[index - 1];
    GotoBookmark(label);
}

void ThreadList::_return() {
    if (current_) current_->forceReturn = true;
}

}  // namespace vm
