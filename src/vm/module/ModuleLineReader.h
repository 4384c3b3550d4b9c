/*
 * Gives the parser small steps over one line: tests that only look, accepts that take a token when
 * it is there, and readers that return a value or throw Failure. Blanks are skipped before a
 * token, so the cursor may rest in front of them between steps. The reader and the names it
 * returns as views do not own their bytes, so the module text must outlive them. Failure messages
 * quote the text at the cursor, which is why several readers move it back before they fail.
 */
#pragma once
// The cursor over one line of a module text that the module parser reads with (internal).
#include <array>
#include <cctype>
#include <string>
#include <string_view>

#include "vm/values/Value.h"

namespace vm::module_text {

// A line that cannot be read; the parser adds the file and line.
struct Failure {
    std::string message;
};

// The bytes a name is made of: every byte of a multi-byte character, letters, digits and a few marks.
inline bool isNameByte(unsigned char c) {
    static constexpr auto table = [] {
        std::array<bool, 256> t{};
        for (int b = 0x80; b < 256; ++b) t[b] = true;
        for (int b = '0'; b <= '9'; ++b) t[b] = true;
        for (int b = 'a'; b <= 'z'; ++b) t[b] = t[b - 'a' + 'A'] = true;
        // '-', '%' and '#' are left out, so `a-b` reads as a subtraction and a comment may
        // directly follow a name.
        for (char b : std::string_view("_.$@?&:[]~';^|{}")) t[static_cast<unsigned char>(b)] = true;
        return t;
    }();
    return table[c];
}

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A cursor over one line of the module.
class LineReader {
public:
    explicit LineReader(std::string_view s) : s_(s) {}

    void skipSpace() {
        while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t' || s_[p_] == '\r')) ++p_;
    }
    // A '#' ends the line only where a token could begin; string() takes one inside quotes as an
    // ordinary byte.
    bool atEnd() {
        skipSpace();
        return p_ >= s_.size() || s_[p_] == '#';
    }
    // '\0' means the end of the line; the module parser refuses a line with a NUL byte before it
    // makes a reader.
    char peek() {
        skipSpace();
        return p_ < s_.size() ? s_[p_] : '\0';
    }
    bool accept(char c) {
        skipSpace();
        if (p_ >= s_.size() || s_[p_] != c) return false;
        ++p_;
        return true;
    }
    // What follows the token is not looked at, so of two tokens with a common start the longer
    // must be tried first.
    bool accept(std::string_view tok) {
        skipSpace();
        if (!tok.empty() && (p_ >= s_.size() || s_[p_] != tok[0])) return false;
        if (s_.substr(p_, tok.size()) != tok) return false;
        p_ += tok.size();
        return true;
    }
    // A keyword must not run on into a name.
    bool acceptWord(std::string_view w) {
        skipSpace();
        if (!w.empty() && (p_ >= s_.size() || s_[p_] != w[0])) return false;
        if (s_.substr(p_, w.size()) != w) return false;
        size_t e = p_ + w.size();
        // `or` is taken from `or(x)` but not from `order` or `or.x`; the cursor moves only on
        // success.
        if (e < s_.size() && isNameByte(static_cast<unsigned char>(s_[e]))) return false;
        p_ = e;
        return true;
    }
    void expect(char c, const char* what) {
        if (!accept(c)) fail(std::string("expected ") + what);
    }
    // Callers rely on this never returning: the code after a failed check goes on as if the check
    // had held.
    [[noreturn]] void fail(const std::string& m) {
        std::string near = p_ < s_.size() ? std::string(s_.substr(p_, 20)) : std::string("end of line");
        throw Failure{m + " near '" + near + "'"};
    }

    // A name: a run of name bytes not starting with a digit, or a `quoted name`.
    std::string_view name(const char* what) {
        skipSpace();
        if (p_ < s_.size() && s_[p_] == '`') {
            // Between backquotes every byte but a backquote is allowed, so such a name may hold
            // spaces or start with a digit.
            size_t e = s_.find('`', p_ + 1);
            if (e == std::string_view::npos) fail("unterminated `name`");
            std::string_view n = s_.substr(p_ + 1, e - p_ - 1);
            if (n.empty()) fail(std::string("empty ") + what);
            p_ = e + 1;
            return n;
        }
        size_t b = p_;
        while (p_ < s_.size() && isNameByte(static_cast<unsigned char>(s_[p_]))) ++p_;
        if (p_ == b || isDigit(s_[b])) {
            p_ = b;
            fail(std::string("expected ") + what);
        }
        return s_.substr(b, p_ - b);
    }
    // Tells only whether a name could begin here; a missing closing backquote is found by name().
    bool atName() {
        skipSpace();
        if (p_ >= s_.size()) return false;
        unsigned char c = static_cast<unsigned char>(s_[p_]);
        return c == '`' || (isNameByte(c) && !isDigit(static_cast<char>(c)));
    }

    // The rest of the line as a name (labels, macros): a quoted string or the text up to a comment.
    std::string restName(const char* what) {
        skipSpace();
        if (peek() == '"') {
            std::string n = string();
            if (!atEnd()) fail("unexpected text after " + std::string(what));
            return n;
        }
        // Inner blanks belong to the name: `my place  # note` gives `my place`. A name with a '#'
        // in it or a blank at its end has to be quoted.
        size_t e = s_.find('#', p_);
        if (e == std::string_view::npos) e = s_.size();
        std::string_view n = s_.substr(p_, e - p_);
        while (!n.empty() && (n.back() == ' ' || n.back() == '\t' || n.back() == '\r')) n.remove_suffix(1);
        if (n.empty()) fail(std::string("expected ") + what);
        p_ = e;
        return std::string(n);
    }

    std::string string() {
        skipSpace();
        if (p_ >= s_.size() || s_[p_] != '"') fail("expected a quoted text");
        ++p_;
        // Most texts have no escape: one copy of the bytes up to the closing quote.
        const size_t close = s_.find('"', p_);
        // The first quote found closes the text only if no backslash comes before it. Otherwise it
        // may be an escaped one, and the loop below reads again from p_.
        if (close != std::string_view::npos && s_.substr(p_, close - p_).find('\\') == std::string_view::npos) {
            std::string out(s_.substr(p_, close - p_));
            p_ = close + 1;
            return out;
        }
        std::string out;
        while (true) {
            size_t stop = p_;
            while (stop < s_.size() && s_[stop] != '"' && s_[stop] != '\\') ++stop;
            if (stop == s_.size()) {
                p_ = s_.size();
                fail("unterminated text");
            }
            out.append(s_.substr(p_, stop - p_));
            p_ = stop + 1;
            if (s_[stop] == '"') break;
            if (p_ >= s_.size()) fail("unterminated text");
            char e = s_[p_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case 'x': {
                // Both digits are checked beforehand, as std::stoi would accept a single digit or
                // a sign, and its own exceptions are not Failures. Each escape adds one byte:
                // `\x41` gives 'A'.
                if (p_ + 2 > s_.size() || !std::isxdigit(static_cast<unsigned char>(s_[p_])) ||
                    !std::isxdigit(static_cast<unsigned char>(s_[p_ + 1])))
                    fail("\\x needs two hexadecimal digits");
                out += static_cast<char>(std::stoi(std::string(s_.substr(p_, 2)), nullptr, 16));
                p_ += 2;
                break;
            }
            // Steps back so that the message begins with the unknown letter.
            default: --p_; fail("unknown escape");
            }
        }
        return out;
    }

    // A sign is not part of a number; the expression parser reads it as an operator. A lone '.'
    // begins a name, `.5` a number.
    bool atNumber() {
        skipSpace();
        return p_ < s_.size() && (isDigit(s_[p_]) || (s_[p_] == '.' && p_ + 1 < s_.size() && isDigit(s_[p_ + 1])));
    }
    double number() {
        skipSpace();
        size_t b = p_;
        if (s_.substr(p_, 2) == "0x" || s_.substr(p_, 2) == "0X") {
            p_ += 2;
            while (p_ < s_.size() && std::isxdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
        } else {
            // Digits and dots are gathered without judging them, so `1.2.3` reaches
            // parseNumericText whole and is refused or accepted there.
            bool integral = true;
            while (p_ < s_.size() && (isDigit(s_[p_]) || s_[p_] == '.')) integral &= s_[p_++] != '.';
            if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
                integral = false;
                ++p_;
                if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
                while (p_ < s_.size() && isDigit(s_[p_])) ++p_;
            }
            // Up to 15 digits the integer is exact in a double, as the general reading would give it.
            if (integral && p_ - b <= 15) {
                double v = 0;
                for (size_t i = b; i < p_; ++i) v = v * 10 + (s_[i] - '0');
                return v;
            }
        }
        auto v = parseNumericText(s_.substr(b, p_ - b));
        if (!v) {
            p_ = b;
            fail("malformed number");
        }
        return *v;
    }
    // Stops after nine digits, so v is at most 999999999 and cannot overflow; further digits stay
    // unread for the next step.
    int integer() {
        skipSpace();
        size_t b = p_;
        int v = 0;
        while (p_ < s_.size() && isDigit(s_[p_]) && p_ - b < 9) v = v * 10 + (s_[p_++] - '0');
        if (p_ == b) fail("expected a number");
        return v;
    }
    // Moves past blanks only: the returned text, with any comment in it, is still to be read.
    std::string_view rest() {
        skipSpace();
        return s_.substr(p_);
    }

private:
    std::string_view s_;
    // Never passes s_.size(), since substr throws for a start beyond the end.
    size_t p_ = 0;
};

}  // namespace vm::module_text
