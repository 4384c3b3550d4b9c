/*
 * Both lookups scan in order and return the first match, or null; the pointer aims into the table
 * or module.
 */
#include "vm/module/Instruction.h"

namespace vm {

const int* findLabel(const LabelTable& table, std::string_view label) {
    for (const auto& [name, index] : table)
        if (name == label) return &index;
    return nullptr;
}

const MacroCode* Module::macro(std::string_view name) const {
    for (const auto& m : macros)
        if (m->name == name) return m.get();
    return nullptr;
}

}  // namespace vm
