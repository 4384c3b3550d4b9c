// kova-vm: runs a scene of a folder of compiled modules in the script machine, headless, in fixed
// steps of 1/60 s, and prints the variable store as one JSON object. See docs/vm-driver.md.
#include <iostream>
#include <string>

#include "Options.h"
#include "TestHandlers.h"
#include "vmrun/RunScene.h"

int main(int argc, char** argv) {
    std::string error;
    auto options = vmrun::parseOptions(argc, argv, error);
    if (!options) return vmrun::usage(error);
    const vmrun::Options& o = *options;

    vmrun::SceneRun run({o.root, o.scene, o.line, o.writable, o.loadState, o.timeLimit, o.saveState, o.saveAt});
    if (!run.open()) return 1;
    DriverClock clock;
    registerTestHandlers(run.machine(), clock);
    bool ok = run.start();
    // A state that cannot be restored leaves nothing to run; a scene that did not open still ends
    // with the flush and the store.
    if (!ok && !o.loadState.empty()) return 1;
    ok = run.runFixedSteps({[&](double now) { clock.now = now; }, [&] { wakeDueThreads(run.machine(), clock); }}) && ok;
    ok = run.finish() && ok;
    std::cout << run.variables().dump(1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    return ok ? 0 : 1;
}
