#pragma once
// Compiled expressions: variable reads, argument results by position, the value rules.
#include <string>
#include <vector>

#include "vm/module/Name.h"
#include "vm/values/Value.h"

namespace vm {

class VariableStore;

// A run of binary operators is one flat chain, evaluated left to right, so that no length of
// `1 + 1 + ... + 1` needs recursion to parse, evaluate or free. Nesting (parentheses, calls,
// unary operators) is bounded by the parser.
struct Expr {
    enum class Op : unsigned char { Const, Var, Result, Not, Neg, Chain };
    enum class Binary : unsigned char { None, Add, Sub, Mul, Div, Eq, Ne, Lt, Le, Gt, Ge, And, Or };
    Op op = Op::Const;
    Binary join = Binary::None;  // an operand of a chain after the first: what joins it onto the value so far
    int index = 0;               // Result: 1-based position in the argument results
    Value constant;
    Name name;                   // Var
    std::vector<Expr> operands;  // Not, Neg: the one operand; Chain: two or more, left to right
};

// A variable that reads as no value gives 0, as compiled reads do.
Value eval(const Expr& e, const VariableStore& store, const std::vector<Value>& results);
// A test: numbers become booleans (0 is false); other values come back unchanged.
Value evalTest(const Expr& e, const VariableStore& store, const std::vector<Value>& results);

}  // namespace vm
