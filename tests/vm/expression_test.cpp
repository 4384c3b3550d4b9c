/*
 * Each expression is put into the body of a small module of its own that assigns it to r; the
 * module is called and r is compared with the expected value. The variables the expressions read
 * are set first. Before each call r gets a marker value: in the first test a leftover marker shows
 * that no assignment took place, in the second it has to survive because the arithmetic fails.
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
    // Only ___d is set, yet the expression d gives "default": a name without a value of its own
    // falls back to its ___ entry, and with neither, as for unset, it reads as 0.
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
        // Gives "x < 1" a text to compare with a number.
        vm.vars().set("x", Value("text"));
        // Emptied for each case, so a line found afterwards was printed by this expression.
        printed.clear();
        vm.call(name);
        EXPECT_EQ(vm.vars().get("r"), Value("kept")) << e;
        EXPECT_FALSE(printed.empty()) << e;
    }
}
