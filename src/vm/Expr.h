#pragma once
// Compiled expressions: variable reads, argument results by position, the value rules.
#include <memory>
#include <string>
#include <vector>

#include "vm/Value.h"

namespace vm {

class VariableStore;

struct Expr {
    enum class Op : unsigned char { Const, Var, Result, Add, Sub, Mul, Div, Eq, Ne, Lt, Le, Gt, Ge, And, Or, Not, Neg };
    Op op = Op::Const;
    Value constant;
    std::string name;  // Var
    int index = 0;     // Result: 1-based position in the argument results
    std::unique_ptr<Expr> a, b;
};

// A variable that reads as no value gives 0, as compiled reads do.
Value eval(const Expr& e, const VariableStore& store, const std::vector<Value>& results);
// A test: numbers become booleans (0 is false); other values come back unchanged.
Value evalTest(const Expr& e, const VariableStore& store, const std::vector<Value>& results);

}  // namespace vm
