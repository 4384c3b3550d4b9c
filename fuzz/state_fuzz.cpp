// Reads arbitrary bytes as a saved machine state and restores it over a machine with live threads.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vm/Machine.h"
#include "vm/VmState.h"

// A thread entering talk halts at 멈춤 before it sets n. The body ends in a label and a goto back to
// it, so a thread that gets that far never finishes by itself.
static const char* kModule = "#hbc 1\nmacro 멈춤\n  handler STOP\nend\nmacro talk\n  call 멈춤\n  set n = n + 1\nend\n"
                             "body\n  set r = talk(a=1) + 스크립트(파일명=\"s\")\n  label l\n  goto l\nend\n";

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The final false turns exceptions off: text that is not JSON comes back as a discarded value,
    // tested on the next line.
    auto j = nlohmann::json::parse(data, data + size, nullptr, false);
    if (j.is_discarded()) return 0;
    auto parsed = vm::stateFromJson(j);
    if (!std::holds_alternative<vm::VmState>(parsed)) return 0;
    vm::Machine m;
    // Ends a run through the endless goto at the end of kModule.
    m.maxStepsWithoutPause = 20000;
    m.hooks.print = [](const std::string&) {};
    m.hooks.readModule = [](const std::string& p) -> std::optional<std::string> {
        if (p == "s") return std::string(kModule);
        return std::nullopt;
    };
    // Accepts any description, giving an action that does nothing and keeps the JSON, so no saved
    // trigger is refused here for its content.
    m.hooks.makeTriggerAction = [](const nlohmann::json& s) -> std::optional<vm::TriggerAction> {
        return vm::TriggerAction{[] {}, s};
    };
    m.handlers.set("STOP", [](vm::Machine& vm) { vm.stop(); });
    m.init();
    m.call("s");
    m.init();
    // The result is not looked at, so the threads are resumed after a refused restore too.
    vm::setState(m, std::get<vm::VmState>(parsed));
    for (size_t k = 1; k <= m.loops().size() && k < 8; ++k) m.resume(static_cast<int>(k));
    return 0;
}
