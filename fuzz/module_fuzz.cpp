// Parses arbitrary module text; a module that parses is also run for a bounded number of frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "vm/Machine.h"
#include "vm/module/ModuleParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = vm::parseModule(text, "fuzz.hbc");
    if (!std::holds_alternative<vm::Module>(parsed)) return 0;
    vm::Machine m;
    m.hooks.print = [](const std::string&) {};
    // Only the name f is answered, with the input itself. A script that asks for another module is
    // told there is none, so a run never depends on files.
    m.hooks.readModule = [&](const std::string& p) -> std::optional<std::string> {
        if (p == "f") return text;
        return std::nullopt;
    };
    m.hooks.addText = [](vm::Machine&, const std::vector<std::string>&) {};
    // Markup stops its thread, which then waits for a resume from the loop below.
    m.hooks.addMarkup = [](vm::Machine& vm, const std::string&, const std::vector<std::string>&) { vm.stop(); };
    // Bounds a script that loops without pausing, such as a label followed by a goto to it.
    m.maxStepsWithoutPause = 20000;
    m.init();
    m.call("f");
    for (int i = 0; i < 30; ++i) {
        m.update(1.0 / 60);
        // Thread numbers start at 1. The size is read again each time because a resume can change
        // the list, and at most seven threads are resumed a frame.
        for (size_t k = 1; k <= m.loops().size() && k < 8; ++k) m.resume(static_cast<int>(k));
    }
    return 0;
}
