/*
 * Reads a command's arguments through Machine::ARGU and converts them to text, number or flag. The
 * typed readers ask raw without a fallback, so nil tells them the argument is unset and their own
 * default applies.
 */
#include "vm/CommandArgs.h"

#include "vm/Machine.h"

namespace vm {

CommandArgs CommandArgs::ofRunningCommand(const Machine& vm) {
    const ScriptThread* t = vm.executing();
    return CommandArgs(vm, t && !t->frames.empty() ? t->frames.back().macro : std::string());
}

Value CommandArgs::raw(std::string_view argument, Value fallback) const {
    return vm_.ARGU(command_, argument, std::move(fallback));
}

std::string CommandArgs::text(std::string_view argument, std::string_view fallback) const {
    Value v = raw(argument);
    return v.isNil() ? std::string(fallback) : v.toText();
}

double CommandArgs::number(std::string_view argument, double fallback) const {
    Value v = raw(argument);
    if (v.isNil()) return fallback;
    auto n = v.toNumber();
    // Only a value that is set but not numeric throws; an unset one has already returned the
    // fallback.
    if (!n) throw ScriptError("argument " + std::string(argument) + " is not a number");
    return *n;
}

bool CommandArgs::flag(std::string_view argument, bool fallback) const {
    Value v = raw(argument);
    if (v.isNil()) return fallback;
    // Must be this text: a number such as 1 is no.
    return v.isText() && v.text() == "예";
}

}  // namespace vm
