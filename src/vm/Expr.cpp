/*
 * Evaluates a compiled expression tree by recursion, reading variables from the store and argument
 * results from the caller's list. Leaves, logic and unary operators return from the first switch;
 * the binary operators share the evaluation of both sides, left first, and the second switch.
 */
#include "vm/Expr.h"

#include "vm/VariableStore.h"

namespace vm {

Value eval(const Expr& e, const VariableStore& store, const std::vector<Value>& results) {
    using Op = Expr::Op;
    switch (e.op) {
    case Op::Const: return e.constant;
    case Op::Var: {
        Value v = store.get(e.name);
        return v.isNil() ? Value(0.0) : v;
    }
    case Op::Result: {
        size_t i = static_cast<size_t>(e.index);
        // Positions count from 1, so index 2 reads results[1]; one outside the list gives nil.
        return (i >= 1 && i <= results.size()) ? results[i - 1] : Value();
    }
    case Op::And: {
        Value l = eval(*e.a, store, results);
        // Gives back an operand, not a boolean, and leaves the right side unevaluated when the
        // left one decides.
        return l.truthy() ? eval(*e.b, store, results) : l;
    }
    case Op::Or: {
        Value l = eval(*e.a, store, results);
        return l.truthy() ? l : eval(*e.b, store, results);
    }
    case Op::Not: return !eval(*e.a, store, results).truthy();
    case Op::Neg: return negate(eval(*e.a, store, results));
    default: break;
    }
    Value l = eval(*e.a, store, results);
    Value r = eval(*e.b, store, results);
    switch (e.op) {
    case Op::Add: return add(l, r);
    case Op::Sub: return sub(l, r);
    case Op::Mul: return mul(l, r);
    case Op::Div: return div(l, r);
    case Op::Eq: return l == r;
    case Op::Ne: return !(l == r);
    case Op::Lt: return less(l, r);
    case Op::Le: return lessEqual(l, r);
    // Swaps the sides: l > r is computed as r < l.
    case Op::Gt: return less(r, l);
    case Op::Ge: return lessEqual(r, l);
    default: return {};
    }
}

Value evalTest(const Expr& e, const VariableStore& store, const std::vector<Value>& results) {
    Value v = eval(e, store, results);
    // Only the final value is converted; operands inside And, Or and Not go by truthy. An unset
    // variable reads as 0 and so tests false.
    if (v.isNumber()) return v.number() != 0;
    return v;
}

}  // namespace vm
