#pragma once
// The machine's script threads: stable 1-based indices, the current and the executing thread, and
// the operations that start, pause, wake and end them. A thread is run to its next pause by the
// interpreter; run() may be entered again for another thread from inside a handler, up to
// Machine::kMaxNestedRuns deep.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vm/RunResult.h"
#include "vm/Thread.h"

namespace vm {

class Interpreter;
class Machine;
class VariableStore;

class ThreadList {
public:
    ThreadList(Machine& vm, Interpreter& interpreter) : vm_(vm), interpreter_(interpreter) {}
    ThreadList(const ThreadList&) = delete;
    ThreadList& operator=(const ThreadList&) = delete;

    // A new thread at the first free index past the live tail; it becomes current, with no frames yet.
    std::shared_ptr<ScriptThread> newThread(const std::string& macroName);
    // Runs a thread to its next pause, then the threads its hyper-gotos start, one after the other;
    // the result is the last one's.
    RunResult run(std::shared_ptr<ScriptThread> t);
    // Starts a thread at a macro (opening the module of that name when no macro has it) and runs it.
    void call(const std::string& macroName, int startIndex);
    void resume(int index);
    void resume(ThreadRef ref);
    int stop();
    void sleep(double seconds);
    // Counts down sleeping threads and resumes those whose sleep is over.
    void update(double dt);
    // A sleep is over at the first update whose game time reaches it within this, far below a
    // frame: steps of 1/60 s add up to a 0.1 s sleep only to within a rounding remainder.
    static constexpr double kSleepTolerance = 1e-6;
    void returnValue(Value v);
    void returnValueOnThread(Value v, int index);
    void GotoBookmark(const std::string& label);
    void resumeAndGoBookmark(int index, const std::string& label);
    void _return();
    // Marks a thread ended and drops the ended tail of the list.
    void removeLoop(const std::shared_ptr<ScriptThread>& t);
    // Ends every live thread that has not failed and is not on the stack without running script
    // code: frames are popped and their argument variables removed from `vars`.
    void discardThreads(VariableStore& vars);

    std::optional<int> currentLoopIdx() const;
    ThreadRef currentRef() const;
    ThreadRef refOf(int index) const;
    const std::vector<std::shared_ptr<ScriptThread>>& loops() const { return loops_; }
    ScriptThread* current() const { return current_.get(); }
    // The thread whose interpreter loop is innermost on the native stack, if any.
    ScriptThread* executing() const { return executing_.get(); }

private:
    Machine& vm_;
    Interpreter& interpreter_;
    std::vector<std::shared_ptr<ScriptThread>> loops_;
    std::shared_ptr<ScriptThread> current_;
    std::shared_ptr<ScriptThread> executing_;
    uint64_t nextSerial_ = 1;
    int runDepth_ = 0;
};

}  // namespace vm
