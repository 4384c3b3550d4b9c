/*
 * Checks the script value type: its text form, its reading of texts as numbers, arithmetic across
 * kinds, equality and truth. Arithmetic goes through the free functions add, sub, mul and div,
 * which the tables hold or pass as function pointers. Numeric texts take part as numbers, while
 * equality never converts between kinds. Impossible operations are expected to throw ScriptError.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "VmFixture.h"
#include "vm/values/Value.h"

using vm::Value;

TEST(ValueText, NumberTextForm) {
    // Numbers are written with at most 14 significant digits. 99999999999999 just fits, while 1e14
    // needs 15 digits and switches to an exponent. 0.1 + 0.2 shows as "0.3" because the error lies
    // beyond the 14th digit.
    const std::pair<double, const char*> cases[] = {
        {3, "3"},
        {3.0, "3"},
        {0.5, "0.5"},
        {1.0 / 3, "0.33333333333333"},
        {2.0 / 3, "0.66666666666667"},
        {1e15, "1e+15"},
        {1e14, "1e+14"},
        {99999999999999, "99999999999999"},
        {12345678901234.5, "12345678901234"},
        {9007199254740992.0, "9.007199254741e+15"},
        {-7, "-7"},
        {-0.25, "-0.25"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {0.1 + 0.2, "0.3"},
        {100, "100"},
        {1e300, "1e+300"},
        {INFINITY, "inf"},
        {-INFINITY, "-inf"},
    };
    for (const auto& [n, text] : cases) {
        EXPECT_EQ(vm::numberText(n), text);
        EXPECT_EQ(Value(n).toText(), text);
    }
}

TEST(ValueText, OtherKindsTextForm) {
    EXPECT_EQ(Value("그대로 ").toText(), "그대로 ");
    EXPECT_EQ(Value(true).toText(), "true");
    EXPECT_EQ(Value(false).toText(), "false");
    EXPECT_EQ(Value().toText(), "nil");
}

TEST(ValueText, NumericTexts) {
    // Blanks around the number are skipped, hexadecimal works in either case, and leading zeros
    // stay decimal, so "007" is 7.
    const std::pair<const char*, double> numeric[] = {
        {"12", 12},       {"-3.5", -3.5},  {"+4", 4},        {"1e3", 1000},   {"2.5E-1", 0.25},
        {".5", 0.5},      {"5.", 5},       {"0x1F", 31},     {"0X1f", 31},    {"0xff", 255},
        {"  42  ", 42},   {"\t7\n", 7},    {" 0x10 ", 16},   {"007", 7},      {"1E+2", 100},
        {"0", 0},
    };
    for (const auto& [text, n] : numeric) {
        auto got = vm::parseNumericText(text);
        ASSERT_TRUE(got.has_value()) << '"' << text << '"';
        EXPECT_EQ(*got, n) << '"' << text << '"';
        EXPECT_EQ(Value(text).toNumber(), n);
    }
    // The whole text must be one number. Hexadecimal takes no fraction, "inf" and "nan" are plain
    // words, and a full-width digit does not count.
    const char* notNumeric[] = {
        "", "   ", "abc", "1a", "a1", "0x", "0xG", "0x1.8", "1e", "e5", ".", "+", "-", "1 2", "inf",
        "nan", "1,000", "--1", "1e5.5", "0x 1", "３", "1_000",
    };
    for (const char* text : notNumeric) {
        EXPECT_EQ(vm::parseNumericText(text), std::nullopt) << '"' << text << '"';
        EXPECT_EQ(Value(text).toNumber(), std::nullopt);
    }
    EXPECT_EQ(Value(true).toNumber(), std::nullopt);
    EXPECT_EQ(Value().toNumber(), std::nullopt);
}

namespace {

// What an operation should give: a value, or a failure.
struct Outcome {
    bool fails;
    Value value;
    Outcome(Value v) : fails(false), value(std::move(v)) {}
    // Without this overload a string literal would convert to bool, since pointer to bool beats a
    // conversion through Value, and the table would expect true instead of the text.
    Outcome(const char* v) : fails(false), value(v) {}
    Outcome(int v) : fails(false), value(v) {}
    Outcome(double v) : fails(false), value(v) {}
    Outcome(bool v) : fails(false), value(v) {}
    static Outcome failure() {
        // The stored value means nothing here, as expectOutcome looks at the flag first.
        Outcome o{Value()};
        o.fails = true;
        return o;
    }
};
const Outcome F = Outcome::failure();

// The kind comes first so that number 3 and text "3" can be told apart in a failure message.
std::string describe(const Value& v) { return std::string(vm::kindName(v.kind())) + " " + v.toText(); }

void expectOutcome(const char* op, Value (*f)(const Value&, const Value&), const Value& a, const Value& b,
                   const Outcome& want) {
    std::string what = describe(a) + " " + op + " " + describe(b);
    if (want.fails) {
        EXPECT_THROW(f(a, b), vm::ScriptError) << what;
        return;
    }
    // An unexpected ScriptError is recorded without leaving the loop, so the remaining rows are
    // still checked.
    try {
        Value got = f(a, b);
        EXPECT_EQ(got, want.value) << what << " gave " << describe(got);
    } catch (const vm::ScriptError& e) {
        ADD_FAILURE() << what << " failed: " << e.what();
    }
}

}  // namespace

// Every pair of kinds: number 6, numeric text "3", text "x", true, no value.
TEST(ValueArithmetic, EveryKindPair) {
    const Value N(6), NT("3"), T("x"), B(true), Z;
    struct Case {
        Value a, b;
        Outcome plus, minus, times, over;
    };
    // Two numeric operands compute. Otherwise, if either side is a text, + joins texts and numbers
    // but fails on a boolean or no value, and the other three return the left operand unchanged: 6
    // * "x" is 6, and "3" - true is still the text "3". With no text on either side, a boolean or
    // no value makes all four fail.
    const Case cases[] = {
        {N, N, 12, 0, 36, 1},
        {N, NT, 9, 3, 18, 2},
        {NT, N, 9, -3, 18, 0.5},
        {NT, NT, 6, 0, 9, 1},
        {N, T, "6x", 6, 6, 6},
        {T, N, "x6", "x", "x", "x"},
        {NT, T, "3x", "3", "3", "3"},
        {T, NT, "x3", "x", "x", "x"},
        {T, T, "xx", "x", "x", "x"},
        {T, B, F, "x", "x", "x"},
        {B, T, F, true, true, true},
        {T, Z, F, "x", "x", "x"},
        {Z, T, F, Z, Z, Z},
        {NT, B, F, "3", "3", "3"},
        {B, NT, F, true, true, true},
        {NT, Z, F, "3", "3", "3"},
        {Z, NT, F, Z, Z, Z},
        {N, B, F, F, F, F},
        {B, N, F, F, F, F},
        {N, Z, F, F, F, F},
        {Z, N, F, F, F, F},
        {B, B, F, F, F, F},
        {Z, Z, F, F, F, F},
        {B, Z, F, F, F, F},
        {Z, B, F, F, F, F},
    };
    for (const auto& c : cases) {
        expectOutcome("+", vm::add, c.a, c.b, c.plus);
        expectOutcome("-", vm::sub, c.a, c.b, c.minus);
        expectOutcome("*", vm::mul, c.a, c.b, c.times);
        expectOutcome("/", vm::div, c.a, c.b, c.over);
    }
}

TEST(ValueArithmetic, MixedExamples) {
    struct Case {
        Value (*f)(const Value&, const Value&);
        Value a, b, want;
    };
    // Adding an empty text turns a number into its text form, because "" is not numeric. Numeric
    // texts are read first, so " 0x10 " + "1e1" is 16 + 10.
    const Case cases[] = {
        {vm::add, "3", 4, 7},
        {vm::div, "10", "4", 2.5},
        {vm::add, "x", 4, "x4"},
        {vm::add, 4, "x", "4x"},
        {vm::add, 2.5, "", "2.5"},
        {vm::add, "7", "8", 15},
        {vm::add, "7", "x", "7x"},
        {vm::sub, "7", "x", "7"},
        {vm::mul, 5, "x", 5},
        {vm::add, " 0x10 ", "1e1", 26},
        {vm::add, "textbox/textbox", 3, "textbox/textbox3"},
        {vm::add, 1.0 / 3, "", "0.33333333333333"},
        {vm::add, 1e15, "", "1e+15"},
        {vm::add, "", "", ""},
        {vm::sub, "", 1, ""},
    };
    for (const auto& c : cases) {
        Value got = c.f(c.a, c.b);
        EXPECT_EQ(got, c.want) << describe(c.a) << " ? " << describe(c.b) << " gave " << describe(got);
    }
}

TEST(ValueArithmetic, DivisionByZeroIsInfinite) {
    EXPECT_EQ(vm::div(1, 0), Value(INFINITY));
    EXPECT_EQ(vm::div(-1, 0), Value(-INFINITY));
    EXPECT_EQ(vm::div("5", "0"), Value(INFINITY));
    // NaN is not equal even to itself, so this result needs isnan instead of a comparison with an
    // expected value.
    Value nan = vm::div(0, 0);
    ASSERT_TRUE(nan.isNumber());
    EXPECT_TRUE(std::isnan(nan.number()));
    EXPECT_EQ(vm::add(vm::div(1, 0), "").text(), "inf");
}

TEST(ValueArithmetic, FailureNamesTheOffendingKind) {
    // FAIL is reached only if add does not throw; it then leaves the test at once. The message
    // must name the kind that could not be used.
    try {
        vm::add(Value("x"), Value(true));
        FAIL() << "joining a boolean must fail";
    } catch (const vm::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("boolean"), std::string::npos) << e.what();
    }
    try {
        vm::mul(Value(), Value(2));
        FAIL() << "arithmetic on no value must fail";
    } catch (const vm::ScriptError& e) {
        EXPECT_NE(std::string(e.what()).find("nil"), std::string::npos) << e.what();
    }
}

TEST(ValueEquality, KindAndValue) {
    struct Case {
        Value a, b;
        bool equal;
    };
    // Number 1 and text "1" differ although arithmetic treats them alike. 0.1 + 0.2 and 0.3 differ
    // although both print as "0.3", so the full double is compared. The text with a zero byte
    // shows that its whole length counts.
    const Case cases[] = {
        {1, "1", false},      {1, 1.0, true},        {1, true, false},    {0, false, false},
        {Value(), false, false}, {Value(), Value(), true}, {"", Value(), false}, {"a", "a", true},
        {"a", "A", false},    {true, true, true},    {true, false, false}, {0.1 + 0.2, 0.3, false},
        {std::string("a\0b", 3), "a", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << describe(c.a) << " == " << describe(c.b);
        // Swapping the sides must give the same answer, which also covers each mixed pair in the
        // other order.
        EXPECT_EQ(c.b == c.a, c.equal);
    }
}

TEST(ValueTruth, OnlyNoValueAndFalseAreFalse) {
    EXPECT_FALSE(Value().truthy());
    EXPECT_FALSE(Value(false).truthy());
    // Zero, the empty text and even the text "false" count as true, so a script condition on them
    // passes.
    for (const Value& v : {Value(0), Value(""), Value("false"), Value(true), Value("nil")}) EXPECT_TRUE(v.truthy());
}
