/*
 * Implements the conversions of Value and the operators scripts apply to it. Arithmetic first
 * tries to read both operands as numbers, sending texts through the numeral parser; when that
 * fails, the operand kinds decide between a text fallback and a ScriptError. Comparison skips this
 * conversion, so texts that look like numbers are still ordered byte by byte.
 */
#include "vm/values/Value.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace vm {

const char* kindName(Value::Kind k) {
    switch (k) {
    case Value::Kind::Nil: return "nil";
    case Value::Kind::Number: return "number";
    case Value::Kind::Text: return "text";
    case Value::Kind::Bool: return "boolean";
    }
    return "?";
}

std::string numberText(double n) {
    // The sign of a NaN needs signbit, since n < 0 is false for it.
    if (std::isnan(n)) return std::signbit(n) ? "-nan" : "nan";
    if (std::isinf(n)) return n < 0 ? "-inf" : "inf";
    char buf[40];
    // 0.1 + 0.2 prints as "0.3" and 1e15 as "1e+15", so a number turned into text and back may
    // lose its last digits.
    std::snprintf(buf, sizeof buf, "%.14g", n);
    return buf;
}

static bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::optional<double> parseNumericText(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b])) ++b;
    while (e > b && isSpace(s[e - 1])) --e;
    // Blank text is not a number; past this point t has at least one character, so t[0] can be
    // read.
    if (b == e) return std::nullopt;
    std::string_view t = s.substr(b, e - b);
    size_t i = 0;
    bool neg = false;
    if (t[i] == '+' || t[i] == '-') { neg = t[i] == '-'; ++i; }
    if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        i += 2;
        if (i == t.size()) return std::nullopt;
        double v = 0;
        for (; i < t.size(); ++i) {
            char c = t[i];
            int d;
            if (c >= '0' && c <= '9') d = c - '0';
            else if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
            else return std::nullopt;
            // "0x1F" gives 1, then 1 * 16 + 15 = 31. Summing in a double makes very long numerals
            // lose low digits instead of wrapping.
            v = v * 16 + d;
        }
        return neg ? -v : v;
    }
    size_t digits = 0, start = i;
    while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++digits; }
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++digits; }
    }
    // Digits on both sides of the point are counted together, so "5." and ".5" pass while "."
    // fails.
    if (digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t ed = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { ++i; ++ed; }
        if (ed == 0) return std::nullopt;
    }
    // Anything left over refuses the whole text, so "12px" is not read as 12.
    if (i != t.size()) return std::nullopt;
    // strtod needs a terminated string, which a view doesn't promise; the sign was skipped above
    // and is applied afterwards.
    std::string num(t.substr(start, i - start));
    double v = std::strtod(num.c_str(), nullptr);
    return neg ? -v : v;
}

std::optional<double> Value::toNumber() const {
    if (isNumber()) return number();
    if (isText()) return parseNumericText(text());
    return std::nullopt;
}

std::string Value::toText() const {
    switch (kind()) {
    case Kind::Nil: return "nil";
    case Kind::Number: return numberText(number());
    case Kind::Text: return text();
    case Kind::Bool: return boolean() ? "true" : "false";
    }
    return {};
}

[[noreturn]] static void arithFail(const char* op, const Value& a, const Value& b) {
    // Callers come here only when an operand is nil or boolean, so if a is neither, b is the one
    // to report.
    const Value& bad = (a.isNil() || a.isBool()) ? a : b;
    throw ScriptError(std::string("attempt to perform arithmetic (") + op + ") on a " + kindName(bad.kind()) +
                      " value");
}

static bool bothNumeric(const Value& a, const Value& b, double& x, double& y) {
    auto na = a.toNumber();
    if (!na) return false;
    auto nb = b.toNumber();
    if (!nb) return false;
    x = *na;
    y = *nb;
    return true;
}

Value add(const Value& a, const Value& b) {
    double x, y;
    // Numeric reading wins over joining: "2" + "3" is 5, while "a" + 3 is "a3".
    if (bothNumeric(a, b, x, y)) return x + y;
    if (a.isText() || b.isText()) {
        if (a.isNil() || a.isBool() || b.isNil() || b.isBool()) arithFail("+", a, b);
        return a.toText() + b.toText();
    }
    arithFail("+", a, b);
}

template <class Op>
static Value leftRule(const char* name, const Value& a, const Value& b, Op op) {
    double x, y;
    if (bothNumeric(a, b, x, y)) return op(x, y);
    // With a text that is no numeral, the left operand comes back unchanged: "abc" - 1 is "abc"
    // and 5 - "abc" is 5. Unlike add, nil beside such a text doesn't throw.
    if (a.isText() || b.isText()) return a;
    arithFail(name, a, b);
}

Value sub(const Value& a, const Value& b) { return leftRule("-", a, b, [](double x, double y) { return x - y; }); }
Value mul(const Value& a, const Value& b) { return leftRule("*", a, b, [](double x, double y) { return x * y; }); }
Value div(const Value& a, const Value& b) { return leftRule("/", a, b, [](double x, double y) { return x / y; }); }

Value negate(const Value& a) {
    if (auto n = a.toNumber()) return -*n;
    throw ScriptError(std::string("attempt to perform arithmetic (unary -) on a ") + kindName(a.kind()) + " value");
}

[[noreturn]] static void compareFail(const Value& a, const Value& b) {
    throw ScriptError(std::string("attempt to compare ") + kindName(a.kind()) + " with " + kindName(b.kind()));
}

// Kinds must match: "10" < 5 throws, and "10" < "9" is true because the bytes decide.
bool less(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return a.number() < b.number();
    if (a.isText() && b.isText()) return a.text() < b.text();
    compareFail(a, b);
}

// Not written as !less(b, a), which would be true for NaN where <= must be false.
bool lessEqual(const Value& a, const Value& b) {
    if (a.isNumber() && b.isNumber()) return a.number() <= b.number();
    if (a.isText() && b.isText()) return a.text() <= b.text();
    compareFail(a, b);
}

}  // namespace vm
