#include "TestHandlers.h"

#include <algorithm>
#include <map>

#include "vm/TextUtils.h"

namespace {

// The command macro that is running the handler: its name prefixes the argument variables.
std::string commandName(const vm::Machine& vm) {
    const vm::ScriptThread* t = vm.current();
    return t && !t->frames.empty() ? t->frames.back().macro : std::string();
}

double numberArgument(const vm::Machine& vm, const char* arg, double fallback) {
    vm::Value v = vm.ARGU(commandName(vm), arg, fallback);
    auto n = v.toNumber();
    if (!n) throw vm::ScriptError(std::string("argument ") + arg + " is not a number");
    return *n;
}

}  // namespace

void registerTestHandlers(vm::Machine& vm, DriverClock& clock) {
    vm.handlers.set("HBX_PRINT", [](vm::Machine& m) {
        std::string cmd = commandName(m), prefix = cmd + ".";
        std::map<std::string, std::string> args;
        m.vars().forEach([&](const std::string& k, const vm::Value& v) {
            if (vm::startsWith(k, prefix)) args[k.substr(prefix.size())] = v.toText();
        });
        std::string line = "print " + cmd + ":";
        for (const auto& [k, v] : args) line += " " + k + "=" + v;
        m.print(line);
    });
    vm.handlers.set("HBX_SLEEP", [](vm::Machine& m) { m.sleep(numberArgument(m, "시간", 0)); });
    vm.handlers.set("HBX_WAIT_UNTIL", [&clock](vm::Machine& m) {
        double at = numberArgument(m, "시각", 0);
        m.stop();
        clock.wakes.push_back({m.currentRef(), at});
    });
    vm.handlers.set("HBX_RETURN", [](vm::Machine& m) { m.returnValue(m.ARGU(commandName(m), "값", vm::Value())); });
}

void wakeDueThreads(vm::Machine& vm, DriverClock& clock) {
    std::vector<PendingWake> due;
    std::erase_if(clock.wakes, [&](const PendingWake& w) {
        if (w.at > clock.now + 1e-9) return false;
        due.push_back(w);
        return true;
    });
    for (const auto& w : due) vm.resume(w.thread);
}
