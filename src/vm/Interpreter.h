#pragma once
// The instruction interpreter: one loop over the innermost frame of a thread, one switch on the kind.
// It runs a thread until the innermost frame's pause check stops it or the frames run out; handlers
// never suspend, they set the thread's flags through the machine.
#include <cstddef>
#include <string>
#include <vector>

#include "vm/RunResult.h"
#include "vm/Thread.h"
#include "vm/module/Instruction.h"

namespace vm {

class Machine;

class Interpreter {
public:
    explicit Interpreter(Machine& vm) : vm_(vm) {}
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;

    // Steps the thread until it pauses (Suspended), its frames run out (Ended) or a failure
    // outside a protected body ends it (Failed: printed, and the thread is marked failed).
    // `steps` goes on counting across the threads that hyper-gotos start from this one.
    RunResult run(ScriptThread& t, size_t& steps);
    // Pushes a frame for a macro, setting the call's argument variables first. False, with the
    // missing-macro message printed, when no macro has the name.
    bool enter(ScriptThread& t, const std::string& name, const Action* by, int startIndex,
               const std::vector<Value>* callerResults);

private:
    RunResult execute(ScriptThread& t, size_t& steps);
    bool runActions(ScriptThread& t, size_t fi, int from);
    void exitFrame(ScriptThread& t);
    void runBody(ScriptThread& t, const Frame& f, const Instruction& ins);

    Machine& vm_;
};

}  // namespace vm
