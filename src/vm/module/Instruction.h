#pragma once
// The compiled form of a module: macros as immutable instruction lists with label tables.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "vm/module/Expr.h"
#include "vm/module/Name.h"

namespace vm {

enum Kind : int {
    kStatement = 1,
    kConditional = 2,
    kLabel = 3,
    kJump = 4,
    kCall = 5,
    kReturn = 7,
    kHyperGoto = 11,
    kText = 12,
    kMarkup = 13,
};

struct CallArgument {
    Name name;
    Name variable;  // "macro.argument", the variable the setter writes
    Expr value;
};

// An argument action: enters a macro nested on the same thread; its result is the macro's return value.
struct Action {
    enum class Type { Call, Script } type = Type::Call;  // Script: the built-in "스크립트"
    bool hasArguments = false;
    Name macro;
    std::vector<CallArgument> arguments;
};

struct Instruction {
    Kind kind = kLabel;
    enum class Body : unsigned char { None, Assign, Handler, Return, Test, Text, Markup } body = Body::None;
    int line = 0;       // line in the module file
    std::vector<Action> pre;
    Name name;          // Assign: variable; Handler: handler name; Markup: markup name; kinds 3, 4, 11: label
    Name elseLabel;
    Expr expr;          // Assign, Return, Test
    std::vector<std::string> texts;  // Text: one character each; Markup: its arguments
};

using LabelTable = std::vector<std::pair<std::string, int>>;  // label -> 1-based index, in source order
const int* findLabel(const LabelTable& table, std::string_view label);

struct MacroCode {
    std::string name;  // the macro's own name, or empty for a module body
    std::vector<Instruction> code;
    std::shared_ptr<const LabelTable> labels;
    std::shared_ptr<const NameTable> names;  // the texts of the names in `code`
};

struct AnimationDefinition {
    std::string json;
    int line = 0;
};

struct Module {
    std::string path;  // module path it was loaded from
    std::string library;  // name of the command library it declares, if any
    std::vector<AnimationDefinition> animations;
    std::vector<std::shared_ptr<const MacroCode>> macros;  // source order
    std::shared_ptr<const MacroCode> body;
    const MacroCode* macro(std::string_view name) const;
};

}  // namespace vm
