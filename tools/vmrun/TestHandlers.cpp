/*
 * Registers script commands that print arguments, sleep, wait and return a value. A waiting thread
 * is stopped and queued in clock.wakes; wakeDueThreads resumes it once clock.now reaches its time.
 * The clock is captured by reference, so it must outlive the handlers.
 */
#include "TestHandlers.h"

#include <algorithm>
#include <map>

#include "vm/CommandArgs.h"
#include "vm/values/TextUtils.h"

using vm::CommandArgs;

void registerTestCommands(vm::HandlerRegistry& handlers, DriverClock& clock) {
    handlers.set("HBX_PRINT", [](vm::Machine& m) {
        std::string cmd = CommandArgs::ofRunningCommand(m).name(), prefix = cmd + ".";
        // The sorted map makes arguments print in key order, whatever order the store yields.
        std::map<std::string, std::string> args;
        m.vars().forEach([&](const std::string& k, const vm::Value& v) {
            if (vm::startsWith(k, prefix)) args[k.substr(prefix.size())] = v.toText();
        });
        std::string line = "print " + cmd + ":";
        for (const auto& [k, v] : args) line += " " + k + "=" + v;
        m.print(line);
    });
    handlers.set("HBX_SLEEP", [](vm::Machine& m) { m.sleep(CommandArgs::ofRunningCommand(m).number("시간", 0)); });
    handlers.set("HBX_WAIT_UNTIL", [&clock](vm::Machine& m) {
        double at = CommandArgs::ofRunningCommand(m).number("시각", 0);
        m.stop();
        clock.wakes.push_back({m.currentRef(), at});
    });
    handlers.set("HBX_RETURN", [](vm::Machine& m) { m.returnValue(CommandArgs::ofRunningCommand(m).raw("값")); });
}

void wakeDueThreads(vm::Machine& vm, DriverClock& clock) {
    std::vector<PendingWake> due;
    std::erase_if(clock.wakes, [&](const PendingWake& w) {
        // Tolerates rounding: with at 0.5, a now of 0.4999999999 already wakes.
        if (w.at > clock.now + 1e-9) return false;
        due.push_back(w);
        return true;
    });
    // Resuming waits until the erase is done, as a thread that waits again appends to wakes.
    for (const auto& w : due) vm.resume(w.thread);
}
