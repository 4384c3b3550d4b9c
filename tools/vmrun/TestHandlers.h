#pragma once
// Handlers the driver registers for trying scenes before the command library exists.
#include <vector>

#include "vm/HandlerRegistry.h"
#include "vm/Machine.h"

struct PendingWake {
    vm::ThreadRef thread;
    double at = 0;
};

struct DriverClock {
    double now = 0;
    std::vector<PendingWake> wakes;
};

// HBX_PRINT, HBX_SLEEP, HBX_WAIT_UNTIL, HBX_RETURN (see docs/vm-driver.md); arguments are read under
// the name of the command macro that binds each handler.
void registerTestCommands(vm::HandlerRegistry& handlers, DriverClock& clock);
// The driver's entry: the test commands into the machine's registry.
inline void registerTestHandlers(vm::Machine& vm, DriverClock& clock) { registerTestCommands(vm.handlers, clock); }
// Resumes threads whose HBX_WAIT_UNTIL time has come.
void wakeDueThreads(vm::Machine& vm, DriverClock& clock);
