#pragma once
// Handlers the driver registers for trying scenes before the command library exists.
#include <vector>

#include "vm/Machine.h"

struct PendingWake {
    vm::ThreadRef thread;
    double at = 0;
};

struct DriverClock {
    double now = 0;
    std::vector<PendingWake> wakes;
};

// HBX_PRINT, HBX_SLEEP, HBX_WAIT_UNTIL, HBX_RETURN (see docs/vm-driver.md).
void registerTestHandlers(vm::Machine& vm, DriverClock& clock);
// Resumes threads whose HBX_WAIT_UNTIL time has come.
void wakeDueThreads(vm::Machine& vm, DriverClock& clock);
