// Project defaults of arguments: "___" + command + "." + argument, an ordinary script variable that
// ARGU reads when the call did not write the argument.
#include "commands/Args.h"
#include "commands/Families.h"
#include "vm/Machine.h"

namespace commands {
namespace {

std::string defaultName(const Args& a) { return "___" + a.text("매크로명") + "." + a.text("인자명"); }

}  // namespace

void registerDefaultArgCommands(vm::HandlerRegistry& handlers, CommandContext&) {
    handlers.set("HBX_SETDEFAULTARGU", [](vm::Machine& m) {
        Args a(m, "기본값");
        m.assign(defaultName(a), a.raw("값", ""));
    });
    handlers.set("HBX_DELDEFAULTARGU", [](vm::Machine& m) { m.assign(defaultName(Args(m, "기본값해제")), vm::Value()); });
}

}  // namespace commands
