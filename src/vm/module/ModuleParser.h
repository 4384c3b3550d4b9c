#pragma once
// Reads the compiled-module text format (docs/module-format.md) into a Module.
#include <string>
#include <string_view>
#include <variant>

#include "vm/module/Instruction.h"

namespace vm {

struct ParseError {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const { return file + ":" + std::to_string(line) + ": " + message; }
};

// The whole text is checked before a Module is returned; nothing is half-built.
std::variant<Module, ParseError> parseModule(std::string_view text, const std::string& file);

}  // namespace vm
