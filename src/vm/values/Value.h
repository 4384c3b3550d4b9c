#pragma once
// Script values: numbers, byte-string texts, booleans and no value, with the arithmetic
// and equality rules that compiled expressions apply to them.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace vm {

// A failure raised by script code; caught by the try/catch pair or ends the thread.
struct ScriptError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Value {
public:
    enum class Kind { Nil, Number, Text, Bool };

    Value() = default;
    Value(double n) : v_(n) {}
    Value(int n) : v_(static_cast<double>(n)) {}
    Value(bool b) : v_(b) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(const char* s) : v_(std::string(s)) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool isNil() const { return v_.index() == 0; }
    bool isNumber() const { return v_.index() == 1; }
    bool isText() const { return v_.index() == 2; }
    bool isBool() const { return v_.index() == 3; }

    double number() const { return std::get<double>(v_); }
    const std::string& text() const { return std::get<std::string>(v_); }
    bool boolean() const { return std::get<bool>(v_); }

    // Only no value and false count as false in and/or.
    bool truthy() const { return !isNil() && !(isBool() && !boolean()); }
    bool isFalse() const { return isBool() && !boolean(); }

    // The number a value stands for in arithmetic: numbers and numeric texts.
    std::optional<double> toNumber() const;
    // The text form used wherever values are joined into texts; no value gives "nil".
    std::string toText() const;

    friend bool operator==(const Value& a, const Value& b) { return a.v_ == b.v_; }

private:
    std::variant<std::monostate, double, std::string, bool> v_;
};

// Number in the general format with at most 14 significant digits and no trailing zeros.
std::string numberText(double n);
// Decimal numeral or "0x" hexadecimal integer, white space around it allowed.
std::optional<double> parseNumericText(std::string_view s);

Value add(const Value& a, const Value& b);
Value sub(const Value& a, const Value& b);
Value mul(const Value& a, const Value& b);
Value div(const Value& a, const Value& b);
Value negate(const Value& a);
// Ordering for < > <= >=: numbers with numbers, texts with texts (byte order).
bool less(const Value& a, const Value& b);
bool lessEqual(const Value& a, const Value& b);

const char* kindName(Value::Kind k);

}  // namespace vm
