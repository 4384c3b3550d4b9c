#pragma once
// The arguments of one command call, as its handler reads them. An argument is the variable
// "<command>.<argument>" set by the call, else its project default "___<command>.<argument>",
// else the handler's own default (the chain of Machine::ARGU; a false value counts as unset).
#include <string>
#include <string_view>

#include "vm/values/Value.h"

namespace vm {

class Machine;

class CommandArgs {
public:
    // `command` is the command macro's name, the prefix of its argument variables ("이미지").
    CommandArgs(const Machine& vm, std::string command) : vm_(vm), command_(std::move(command)) {}
    // The arguments of the command macro whose handler is running: the innermost frame of the
    // executing thread. Outside a running handler the name is empty.
    static CommandArgs ofRunningCommand(const Machine& vm);

    const std::string& name() const { return command_; }
    Value raw(std::string_view argument, Value fallback = Value()) const;
    std::string text(std::string_view argument, std::string_view fallback = "") const;
    // A number or a numeric text ("0x10", " 2.5 "); any other value fails the command with a ScriptError.
    double number(std::string_view argument, double fallback = 0) const;
    // "예" is yes; any other value is no.
    bool flag(std::string_view argument, bool fallback = false) const;

private:
    const Machine& vm_;
    std::string command_;
};

}  // namespace vm
