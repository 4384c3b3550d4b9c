#pragma once
// A script thread: its flags and its chain of call frames, innermost last.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "vm/module/Instruction.h"
#include "vm/values/Value.h"

namespace vm {

struct Frame {
    enum class Phase : unsigned char {
        Stepping,  // at the start of a step
        InAction,  // waiting for the macro entered by argument action argIndex
        InLabel,   // waiting for a label subroutine in another macro; then go on at resumeIndex
    };
    std::string macro;
    std::shared_ptr<const MacroCode> code;
    int index = 1;     // instruction running or next (1-based)
    int argIndex = 1;  // argument action running (1-based)
    bool paused = false;
    std::vector<Value> results;  // argument results by position; no value is a gap
    Phase phase = Phase::Stepping;
    int resumeIndex = 0;
    const Action* enteredBy = nullptr;  // the call whose argument variables are cleared at exit
};

struct ScriptThread {
    bool running = true;
    double sleep = 0;
    std::string macro;  // the macro the thread was started with
    std::string pendingLabel;
    bool hasPendingLabel = false;
    bool forceReturn = false;
    Value returnValue = 0.0;
    enum class Hyper : unsigned char { None, Label, Unwind } hyper = Hyper::None;
    std::string hyperLabel;
    std::vector<Frame> frames;
    bool alive = true;
    bool failed = false;     // failed outside a protected body: never continued again
    bool executing = false;  // its interpreter loop is on the native stack
    uint64_t serial = 0;     // unique per process
    int index = 0;           // 1-based position in the thread list
};

// A thread index that knows which thread it was taken from.
struct ThreadRef {
    int index = 0;
    uint64_t serial = 0;
    bool valid() const { return index > 0; }
};

}  // namespace vm
