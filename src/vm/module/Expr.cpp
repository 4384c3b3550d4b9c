/*
 * Computes the value of an expression tree by recursion, reading variables from the store and
 * argument results by position. A chain folds its operands from left to right, each joined to the
 * running value by its own operator, with no precedence among them: 2 + 3 * 4 in one chain gives
 * 20.
 */
#include "vm/module/Expr.h"

#include "vm/values/VariableStore.h"

namespace vm {

namespace {

Value apply(Expr::Binary op, const Value& l, const Value& r) {
    using B = Expr::Binary;
    switch (op) {
    case B::Add: return add(l, r);
    case B::Sub: return sub(l, r);
    case B::Mul: return mul(l, r);
    case B::Div: return div(l, r);
    case B::Eq: return l == r;
    case B::Ne: return !(l == r);
    case B::Lt: return less(l, r);
    case B::Le: return lessEqual(l, r);
    case B::Gt: return less(r, l);
    case B::Ge: return lessEqual(r, l);
    case B::None:
    case B::And:
    case B::Or: break;
    }
    return {};
}

}  // namespace

Value eval(const Expr& e, const VariableStore& store, const std::vector<Value>& results) {
    using Op = Expr::Op;
    switch (e.op) {
    case Op::Const: return e.constant;
    case Op::Var: {
        Value v = store.get(e.name);
        // A nil variable counts as 0, whereas a result outside the list stays without a value.
        return v.isNil() ? Value(0.0) : v;
    }
    case Op::Result: {
        size_t i = static_cast<size_t>(e.index);
        return (i >= 1 && i <= results.size()) ? results[i - 1] : Value();
    }
    case Op::Not: return !eval(e.operands.front(), store, results).truthy();
    case Op::Neg: return negate(eval(e.operands.front(), store, results));
    case Op::Chain: break;
    }
    const Expr* operand = e.operands.data();
    const Expr* const end = operand + e.operands.size();
    // A chain needs at least two operands; the first one's join is not read.
    const Expr::Binary first = operand[1].join;
    // The common case, one operator, builds its value in place.
    if (end - operand == 2 && first != Expr::Binary::And && first != Expr::Binary::Or)
        return apply(first, eval(operand[0], store, results), eval(operand[1], store, results));
    Value l = eval(*operand++, store, results);
    for (; operand != end; ++operand) {
        switch (operand->join) {
        case Expr::Binary::And:
            // A deciding left side keeps its own value instead of turning into a boolean, and the
            // next operator in the chain still applies to it.
            if (l.truthy()) l = eval(*operand, store, results);
            break;
        case Expr::Binary::Or:
            if (!l.truthy()) l = eval(*operand, store, results);
            break;
        default: l = apply(operand->join, l, eval(*operand, store, results));
        }
    }
    return l;
}

Value evalTest(const Expr& e, const VariableStore& store, const std::vector<Value>& results) {
    Value v = eval(e, store, results);
    // Only numbers are converted: 0 gives false, 0.5 gives true.
    if (v.isNumber()) return v.number() != 0;
    return v;
}

}  // namespace vm
