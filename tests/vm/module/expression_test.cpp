/*
 * Expressions are compiled inside small modules that assign the result to r, which is set to a
 * marker before each call and read back after it. Besides the value rules, the tests cover size in
 * two directions. Chains of about 70000 operators check that length alone does not exhaust the
 * stack, and nested parentheses, calls and unary operators check that depth up to the limit of 200
 * levels still gives the right value. The long expressions are built by repeated and nested.
 */
#include "VmFixture.h"

using vm::Value;

// The value rules as compiled expressions see them, run through real modules.
TEST_F(VmFixture, ExpressionValueRules) {
    struct Case {
        const char* expr;
        Value expected;
    };
    vm.vars().set("n", Value(4));
    vm.vars().set("t", Value("3"));
    vm.vars().set("x", Value("x"));
    // Read by the case d, which has no value of its own and falls back to the ___ entry.
    vm.vars().set("___d", Value("default"));
    const Case cases[] = {
        {"t + n", Value(7)},
        {"\"10\" / \"4\"", Value(2.5)},
        {"x + n", Value("x4")},
        {"n + x", Value("4x")},
        {"2.5 + \"\"", Value("2.5")},
        {"x - 1", Value("x")},
        {"5 * x", Value(5)},
        {"\"7\" + \"8\"", Value(15)},
        {"\"7\" + \"x\"", Value("7x")},
        {"\"7\" - \"x\"", Value("7")},
        {"\"0x10\" + 1", Value(17)},
        {"1 / 3 + \"\"", Value("0.33333333333333")},
        {"3.0 + \"\"", Value("3")},
        {"unset", Value(0)},
        {"d", Value("default")},
        {"1 == \"1\"", Value(false)},
        {"1 == 1", Value(true)},
        {"x != \"x\"", Value(false)},
        {"0 and 5", Value(5)},
        {"\"\" or 5", Value("")},
        {"nil or 2", Value(2)},
        {"false and 2", Value(false)},
        {"not 0", Value(false)},
        {"2 < 3", Value(true)},
        {"-t", Value(-3)},
        {"\"textbox/textbox\" + 3 + \".png\"", Value("textbox/textbox3.png")},
        {"값(값=2) * 값(값=\"3\")", Value(6)},
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string name = "e" + std::to_string(i++);
        module(name, std::string("body\n  set r = ") + c.expr + "\nend\n");
        vm.vars().set("r", Value("unchanged"));
        vm.call(name);
        // Raw: a stored false reads as no value through the front.
        const Value* r = vm.vars().raw("r");
        Value got = r ? *r : Value();
        EXPECT_EQ(got, c.expected) << c.expr << " gave " << got.toText();
    }
}

TEST_F(VmFixture, FailingArithmeticInABodyLeavesTheVariable) {
    const char* failing[] = {"nil + 1", "true + 1", "1 - false", "x < 1", "-\"a\""};
    int i = 0;
    for (const char* e : failing) {
        std::string name = "f" + std::to_string(i++);
        module(name, std::string("body\n  set r = ") + e + "\nend\n");
        vm.vars().set("r", Value("kept"));
        // Makes "x < 1" a comparison of a text with a number, which fails.
        vm.vars().set("x", Value("text"));
        printed.clear();
        vm.call(name);
        EXPECT_EQ(vm.vars().get("r"), Value("kept")) << e;
        EXPECT_FALSE(printed.empty()) << e;
    }
}

namespace {

// first, then `rest` repeated: "1" and " + 1" three times give "1 + 1 + 1 + 1".
std::string repeated(const std::string& first, const std::string& rest, int times) {
    std::string s = first;
    // Reserves the full length at once, so the loop appends without moving the text.
    s.reserve(first.size() + rest.size() * static_cast<size_t>(times));
    for (int i = 0; i < times; ++i) s += rest;
    return s;
}

// Opens all levels, then closes them: "(", "1", ")" with 2 levels gives "((1))".
std::string nested(const std::string& open, const std::string& inner, const std::string& close, int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += inner;
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}

}  // namespace

// Chains far longer than any stack could follow, of every binary operator, keep the value rules.
TEST_F(VmFixture, LongOperatorChainsEvaluate) {
    struct Case {
        const char* what;
        std::string expr;
        Value expected;
    };
    // The results depend on grouping from the left: 70000 less 69999 ones is 1. The factors 2 and
    // 0.5 alternate so that the product returns to 1 and cannot overflow. The mixed chains need
    // the usual precedence: 1 + 35000 * 6 = 210001, and 0 - 35000 * 4 = -140000.
    const Case cases[] = {
        {"+", repeated("1", " + 1", 69999), Value(70000)},
        {"+ on a numeric text", repeated("\"7\"", " + 1", 69999), Value(70006)},
        {"-", repeated("70000", " - 1", 69999), Value(1)},
        {"- on a text", repeated("\"x\"", " - 1", 69999), Value("x")},
        {"*", repeated("1", " * 2 * 0.5", 35000), Value(1)},
        {"* on a text", repeated("\"x\"", " * 2", 69999), Value("x")},
        {"/", repeated("\"10\" / \"4\"", " / 1", 69998), Value(2.5)},
        {"and", repeated("1", " and 1", 69998) + " and 7", Value(7)},
        {"and with a false", "1 and false" + repeated("", " and 1", 69998), Value(false)},
        {"or", repeated("nil", " or nil", 69998) + " or 5", Value(5)},
        {"or with a first value", repeated("\"\"", " or 1", 69999), Value("")},
        {"comparisons", repeated("1 < 2", " and 2 > 1 and 1 <= 1 and 1 >= 1 and 1 == 1 and 1 != 2", 11667), Value(true)},
        {"+ and * mixed", repeated("1", " + 2 * 3", 35000), Value(210001)},
        {"- and / mixed", repeated("0", " - 8 / 2", 35000), Value(-140000)},
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string name = "chain" + std::to_string(i++);
        module(name, "body\n  set r = " + c.expr + "\nend\n");
        vm.vars().set("r", Value("unchanged"));
        vm.call(name);
        const Value* r = vm.vars().raw("r");
        Value got = r ? *r : Value();
        // A chain that fails leaves "unchanged" in r, so the last printed line is added to show
        // the reason.
        EXPECT_EQ(got, c.expected) << c.what << " gave " << got.toText() << "; " << (printed.empty() ? "" : printed.back());
    }

    // The nil comes last, so the sum has already reached 69999 when the chain fails. No part of it
    // may be stored in r.
    module("failing", "body\n  set r = " + repeated("1", " + 1", 69998) + " + nil\nend\n");
    vm.vars().set("r", Value("kept"));
    printed.clear();
    vm.call("failing");
    EXPECT_EQ(vm.vars().get("r"), Value("kept"));
    EXPECT_TRUE(printedLine("attempt to perform arithmetic (+) on a nil value"));
}

// A parenthesis, a call and a unary operator are one level each, up to 200.
TEST_F(VmFixture, NestingUpToTheLimitEvaluates) {
    struct Case {
        const char* what;
        std::string expr;
        Value expected;
    };
    // Pairs such as "-(" and "(값(" use two levels each, so 100 of them reach 200. An even number
    // of minus signs gives 4 back, and an even number of nots turns nil into false.
    const Case cases[] = {
        {"150 parentheses", nested("(", "1 + 1", ")", 150), Value(2)},
        {"200 parentheses", nested("(", "\"a\" + 1", ")", 200), Value("a1")},
        {"150 calls", nested("값(값=", "3", ")", 150), Value(3)},
        {"200 calls", nested("값(값=", "\"b\"", ")", 200), Value("b")},
        {"100 negated parentheses", nested("-(", "4", ")", 100), Value(4)},
        {"200 nots", repeated("", "not ", 200) + "nil", Value(false)},
        {"calls in parentheses", nested("(값(값=", "5", "))", 100), Value(5)},
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string name = "deep" + std::to_string(i++);
        module(name, "body\n  set r = " + c.expr + "\nend\n");
        vm.vars().set("r", Value("unchanged"));
        vm.call(name);
        const Value* r = vm.vars().raw("r");
        Value got = r ? *r : Value();
        EXPECT_EQ(got, c.expected) << c.what << " gave " << got.toText() << "; " << (printed.empty() ? "" : printed.back());
    }
}
