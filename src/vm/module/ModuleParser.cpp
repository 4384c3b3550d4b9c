/*
 * Turns the text of a module into a Module, line by line. parseModule reads the header, then
 * alternates between two states: outside a block it takes declarations and block openings, and
 * inside one each line up to 'end' becomes an Instruction. Expressions are read by recursive
 * descent; a call inside one moves to the instruction's `pre` list, and its position takes its
 * place. The name table and the scratch buffers are shared by all lines, so names can be compared
 * by address. Failures deep inside are thrown and leave parseModule as a ParseError with file and
 * line.
 */
#include "vm/module/ModuleParser.h"

#include "vm/module/ModuleLineReader.h"
#include "base/Utf8.h"

#include <array>
#include <cstdint>
#include <set>
#include <unordered_set>

#include <nlohmann/json.hpp>

namespace vm {

namespace {

using module_text::Failure;
using module_text::LineReader;

// Each parenthesis, call and unary operator is one level; runs of binary operators cost none.
constexpr int kMaxNesting = 200;

// What the parser reuses from one line to the next.
struct ParseScratch {
    explicit ParseScratch(NameTable& table) : names(table) {}

    // The "macro.argument" variable an argument's setter writes; the pairs met before are cached.
    Name variable(Name macro, Name argument) {
        // The address of an interned text stands for the text, which saves hashing and comparing
        // the characters.
        const auto m = reinterpret_cast<std::uintptr_t>(&macro.str());
        const auto a = reinterpret_cast<std::uintptr_t>(&argument.str());
        // The lowest address bits vary little because of alignment, so they are shifted out. The
        // multiplications spread the others upward, and the slot is the top eight bits, 0 to 255.
        std::uint64_t k = (m >> 4) ^ ((a >> 4) * 0x9E3779B97F4A7C15ull);
        k = (k ^ (k >> 29)) * 0xBF58476D1CE4E5B9ull;
        Joined& j = joined[k >> (64 - kJoinedBits)];
        // Both addresses are checked, so two pairs that share a slot merely replace each other. An
        // unused slot holds nulls and matches no name.
        if (j.macro != &macro.str() || j.argument != &argument.str()) {
            text.assign(macro.str()).append(".").append(argument.str());
            j = {&macro.str(), &argument.str(), names.intern(text)};
        }
        return j.variable;
    }

    NameTable& names;
    std::vector<CallArgument> arguments;  // of the calls being read, the innermost last

private:
    static constexpr int kJoinedBits = 8;
    struct Joined {
        const std::string* macro = nullptr;
        const std::string* argument = nullptr;
        Name variable;
    };
    std::array<Joined, 1 << kJoinedBits> joined;
    std::string text;
};

// Expressions of one instruction; calls inside them become the instruction's argument actions.
class ExpressionParser {
public:
    ExpressionParser(LineReader& r, std::vector<Action>& pre, ParseScratch& scratch)
        : r_(r), pre_(pre), names_(scratch.names), scratch_(scratch) {}

    Expr expression() { return orExpr(0); }

    // name(arg = expr, ...) or a bare name: appends the action and returns its position.
    int call(std::string_view macro, bool allowBare, int depth) {
        Action a;
        a.macro = names_.intern(macro);
        if (r_.accept('(')) {
            // Set by the bracket alone: `call f()` has it with an empty list, `call f` does not.
            a.hasArguments = true;
            const int inner = deeper(depth);
            if (!r_.accept(')')) {
                // Arguments gather on the shared stack, above those of the calls this one is inside,
                // and move into a list of their final size.
                std::vector<CallArgument>& stack = scratch_.arguments;
                // In `f(a = 1, b = g(x = 2))` the stack holds just `a` when g begins, so g's first
                // is 1. It adds x, moves it out and cuts the stack back to 1, and only then is `b`
                // pushed.
                const size_t first = stack.size();
                do {
                    const Name name = names_.intern(r_.name("an argument name"));
                    // The search starts at this call's own arguments, so an inner call may reuse a
                    // name of the outer one.
                    for (size_t i = first; i < stack.size(); ++i)
                        if (stack[i].name == name) r_.fail("argument '" + name + "' given twice");
                    r_.expect('=', "'=' after the argument name");
                    stack.push_back(CallArgument{name, scratch_.variable(a.macro, name), orExpr(inner)});
                } while (r_.accept(','));
                r_.expect(')', "',' or ')'");
                a.arguments.assign(std::make_move_iterator(stack.begin() + static_cast<std::ptrdiff_t>(first)),
                                   std::make_move_iterator(stack.end()));
                stack.resize(first);
            }
        } else if (!allowBare) {
            // Only the `call` instruction allows a bare name; in an expression that would be a
            // variable.
            r_.fail("expected '('");
        }
        // Added after its arguments are read, so inner calls come first: `f(a = g(), b = h())`
        // gives g position 1, h 2 and f 3. Positions count from 1, hence the size after the push.
        pre_.push_back(std::move(a));
        return static_cast<int>(pre_.size());
    }

private:
    using B = Expr::Binary;

    // The operand joins the chain on its right; a chain read left to right is the left-nested
    // tree of its operators, so extending one is right whatever its operators are.
    static void append(Expr& chain, B op, Expr operand) {
        // `1 * 2 + 3` becomes one chain: 1, * 2, + 3. In `1 + 2 * 3` the chain is 1 and then,
        // joined by +, a chain of its own: 2, * 3.
        if (chain.op != Expr::Op::Chain) {
            Expr c;
            c.op = Expr::Op::Chain;
            c.operands.push_back(std::move(chain));
            chain = std::move(c);
        }
        operand.join = op;
        chain.operands.push_back(std::move(operand));
    }
    // The level is passed by value, so only enclosing levels count: `(1) + (2)` reaches level 1,
    // `((1))` level 2. Level 200 is still accepted. The bound also limits the recursion of this
    // parser.
    int deeper(int depth) {
        if (depth >= kMaxNesting)
            r_.fail("expression nested too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
        return depth + 1;
    }

    // Each level reads its operands from the next tighter one: or, and, comparison, sum, product,
    // unary.
    Expr orExpr(int d) {
        Expr l = andExpr(d);
        while (r_.acceptWord("or")) append(l, B::Or, andExpr(d));
        return l;
    }
    Expr andExpr(int d) {
        Expr l = compare(d);
        while (r_.acceptWord("and")) append(l, B::And, compare(d));
        return l;
    }
    // Takes at most one comparison. In `a < b < c` the second `<` stays unread, and the caller
    // fails on it; `(a < b) < c` is accepted.
    Expr compare(int d) {
        Expr l = sum(d);
        const char c = r_.peek();
        if (c != '=' && c != '!' && c != '<' && c != '>') return l;
        // The two-character operators come first: if `<` were tried before `<=`, the '=' would be
        // left for sum() to fail on.
        static const std::pair<const char*, B> ops[] = {{"==", B::Eq}, {"!=", B::Ne}, {"<=", B::Le},
                                                        {">=", B::Ge}, {"<", B::Lt},  {">", B::Gt}};
        for (const auto& [tok, op] : ops)
            if (r_.accept(tok)) {
                append(l, op, sum(d));
                break;
            }
        return l;
    }
    Expr sum(int d) {
        Expr l = product(d);
        // Blanks before the sign make no difference: `a -1` is a subtraction, not two values.
        for (char c = r_.peek(); c == '+' || c == '-'; c = r_.peek()) {
            r_.accept(c);
            append(l, c == '+' ? B::Add : B::Sub, product(d));
        }
        return l;
    }
    Expr product(int d) {
        Expr l = unary(d);
        for (char c = r_.peek(); c == '*' || c == '/'; c = r_.peek()) {
            r_.accept(c);
            append(l, c == '*' ? B::Mul : B::Div, unary(d));
        }
        return l;
    }
    // Both operators bind tighter than every binary one: `-a * b` is `(-a) * b`, and `not a == b`
    // is `(not a) == b`.
    Expr unary(int d) {
        Expr e;
        if (r_.accept('-')) {
            e.op = Expr::Op::Neg;
        } else if (r_.acceptWord("not")) {
            e.op = Expr::Op::Not;
        } else {
            return primary(d);
        }
        // Reads another unary, so `not not a` works; each operator costs a level because it
        // recurses.
        e.operands.push_back(unary(deeper(d)));
        return e;
    }
    Expr primary(int d) {
        Expr e;
        char c = r_.peek();
        if (c == '(') {
            r_.accept('(');
            e = orExpr(deeper(d));
            r_.expect(')', "')'");
            return e;
        }
        if (c == '"') {
            e.constant = Value(r_.string());
            return e;
        }
        if (c == '%') {
            r_.accept('%');
            e.op = Expr::Op::Result;
            e.index = r_.integer();
            // Only calls already in the list can be named, so `g() + %1` uses the one call of g
            // twice, while in `f(a = %1)` the call of f does not count yet.
            if (e.index < 1 || e.index > static_cast<int>(pre_.size()))
                r_.fail("%" + std::to_string(e.index) + " names no earlier call of this instruction");
            return e;
        }
        // Must come before the name test, because '.' is also a name byte and `.5` would pass for
        // a name.
        if (r_.atNumber()) {
            e.constant = Value(r_.number());
            return e;
        }
        // A fresh Expr is already a constant with a default Value, which serves as nil. The
        // keywords are tried before names, so a variable called `nil` has to be written in
        // backquotes.
        if (r_.acceptWord("nil")) return e;
        if (r_.acceptWord("true")) {
            e.constant = Value(true);
            return e;
        }
        if (r_.acceptWord("false")) {
            e.constant = Value(false);
            return e;
        }
        if (!r_.atName()) r_.fail("expected a value");
        std::string_view n = r_.name("a name");
        // peek() skips blanks, so `f (a = 1)` is a call as well.
        if (r_.peek() == '(') {
            e.op = Expr::Op::Result;
            e.index = call(n, false, d);
            return e;
        }
        e.op = Expr::Op::Var;
        e.name = names_.intern(n);
        return e;
    }

    LineReader& r_;
    std::vector<Action>& pre_;
    NameTable& names_;
    ParseScratch& scratch_;
};

// The instruction lines from `from` up to the line "end", not counting blank lines and comments:
// the size of the list of a macro or body written one instruction a line.
size_t instructionLinesBeforeEnd(std::string_view text, size_t from) {
    // The result only sizes a reserve, so it need not be exact. Each scan stops at its own 'end',
    // so the scans of all blocks together pass over the text about once.
    size_t count = 0;
    while (from < text.size()) {
        size_t b = from;
        while (b < text.size() && (text[b] == ' ' || text[b] == '\t' || text[b] == '\r')) ++b;
        size_t nl = text.find('\n', b);
        if (nl == std::string_view::npos) nl = text.size();
        if (b < nl && text[b] != '#') {
            // The same rule as acceptWord: `end#x` closes the block, `ending` does not. The size
            // is tested before the byte after the word is read.
            if (text.compare(b, 3, "end") == 0 &&
                (b + 3 == text.size() || !module_text::isNameByte(static_cast<unsigned char>(text[b + 3]))))
                return count;
            ++count;
        }
        from = nl + 1;
    }
    return count;
}

struct MacroBuilder {
    std::string name;
    std::vector<Instruction> code;
    LabelTable labels;  // in source order, as the machine registers them
    std::unordered_set<const std::string*> labelNames;  // their interned texts, to find a repeat at once
    int startLine = 0;
};

// Fills a fresh instruction from one line, which must be used up entirely. `set x = f(a = 1) + 2`
// puts f into `pre`, and `expr` becomes a chain of result 1 and the constant 2.
void parseInstruction(LineReader& r, Instruction& ins, ParseScratch& scratch) {
    NameTable& names = scratch.names;
    ExpressionParser ep(r, ins.pre, scratch);
    if (r.acceptWord("set")) {
        ins.kind = kStatement;
        ins.body = Instruction::Body::Assign;
        ins.name = names.intern(r.name("a variable name"));
        r.expect('=', "'='");
        ins.expr = ep.expression();
    } else if (r.acceptWord("call")) {
        ins.kind = kCall;
        // The position is not needed: the called macro is the last entry of `pre`, after the calls
        // in its arguments.
        ep.call(r.name("a macro name"), true, 0);
    } else if (r.acceptWord("if")) {
        ins.kind = kConditional;
        ins.body = Instruction::Body::Test;
        ins.expr = ep.expression();
        // The expression stops here by itself, since `else` is not an operator. The label takes
        // the rest of the line and may contain blanks.
        if (!r.acceptWord("else")) r.fail("expected 'else' and a label");
        ins.elseLabel = names.intern(r.restName("a label"));
    } else if (r.acceptWord("label")) {
        ins.kind = kLabel;
        ins.name = names.intern(r.restName("a label"));
    } else if (r.acceptWord("goto")) {
        ins.kind = kJump;
        ins.name = names.intern(r.restName("a label"));
    } else if (r.acceptWord("hyper")) {
        ins.kind = kHyperGoto;
        ins.name = names.intern(r.restName("a label"));
    } else if (r.acceptWord("return")) {
        ins.kind = kReturn;
        ins.body = Instruction::Body::Return;
        // A bare `return` keeps the default constant, the same expression as `return nil`.
        if (!r.atEnd()) ins.expr = ep.expression();
    } else if (r.acceptWord("text")) {
        ins.kind = kText;
        ins.body = Instruction::Body::Text;
        ins.texts = base::splitUtf8Characters(r.string());
    } else if (r.acceptWord("markup")) {
        ins.kind = kMarkup;
        ins.body = Instruction::Body::Markup;
        if (r.peek() == '"') {
            ins.name = names.intern(r.string());
        } else {
            std::string_view rest = r.rest();
            // An unquoted markup name runs to a blank or '#', so it may hold bytes that name()
            // would refuse, such as '-'.
            size_t e = 0;
            while (e < rest.size() && rest[e] != ' ' && rest[e] != '\t' && rest[e] != '#') ++e;
            if (e == 0) r.fail("expected a markup name");
            ins.name = names.intern(rest.substr(0, e));
            // rest() left the cursor in front of the name, so it is stepped over here before the
            // arguments are read.
            r.accept(ins.name);
        }
        while (!r.atEnd()) ins.texts.push_back(r.string());
    } else if (r.acceptWord("handler")) {
        ins.kind = kCall;
        ins.body = Instruction::Body::Handler;
        ins.name = names.intern(r.name("a handler name"));
    } else {
        r.fail("unknown instruction");
    }
    if (!r.atEnd()) r.fail("unexpected text after the instruction");
    ins.pre.shrink_to_fit();
}

// Moves the code and labels out of the builder, which is spent afterwards.
std::shared_ptr<const MacroCode> finish(MacroBuilder& b, const std::shared_ptr<const NameTable>& names) {
    auto m = std::make_shared<MacroCode>();
    m->name = b.name;
    m->code = std::move(b.code);
    m->code.shrink_to_fit();
    m->labels = std::make_shared<const LabelTable>(std::move(b.labels));
    // All macros of a module share one table. Holding it keeps the texts behind the names alive
    // even when a MacroCode outlives its Module.
    m->names = names;
    return m;
}

}  // namespace

std::variant<Module, ParseError> parseModule(std::string_view text, const std::string& file) {
    Module mod;
    auto names = std::make_shared<NameTable>();
    ParseScratch scratch(*names);
    // Used only to refuse a repeated name; Module::macro would otherwise find just the first of
    // the two.
    std::set<std::string> macroNames;
    std::optional<MacroBuilder> current;
    bool inBody = false, sawBody = false, sawHeader = false;
    int lineNo = 0;
    size_t pos = 0;
    auto error = [&](const std::string& m) { return ParseError{file, lineNo, m}; };
    // Searched once for the whole text. Without a NUL it is npos, which is never below a line's
    // end, so each line costs one comparison.
    const size_t firstNul = text.find('\0');

    // With `<=`, an empty text and the empty piece after a final newline are each read as a blank
    // line; pos then becomes size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t nl = text.find('\n', pos);
        if (nl == std::string_view::npos) nl = text.size();
        std::string_view line = text.substr(pos, nl - pos);
        pos = nl + 1;
        ++lineNo;
        if (firstNul < nl) return error("NUL byte in the module text");
        LineReader r(line);
        try {
            if (!sawHeader) {
                // Tried before atEnd(), which would take the leading '#' for a comment and skip
                // the header. Blank lines and other comments may come before it.
                bool header = r.accept("#hbc");
                if (!header && r.atEnd()) continue;
                if (!header) return error("a module begins with the line '#hbc 1'");
                if (r.integer() != 1) return error("unsupported module format version");
                sawHeader = true;
                continue;
            }
            if (r.atEnd()) continue;
            if (!current) {
                if (r.acceptWord("library")) {
                    if (!mod.library.empty()) return error("a module declares one library");
                    mod.library = r.restName("a library name");
                } else if (r.acceptWord("anim")) {
                    std::string_view json = r.rest();
                    // Parsed only as a check; the text is kept as written. It is the whole rest of
                    // the line, because a '#' may be part of a JSON string.
                    auto j = nlohmann::json::parse(json, nullptr, false);
                    if (j.is_discarded() || !j.is_object()) return error("anim needs a JSON object on its line");
                    mod.animations.push_back({std::string(json), lineNo});
                } else if (r.acceptWord("macro")) {
                    MacroBuilder b;
                    b.name = r.restName("a macro name");
                    b.startLine = lineNo;
                    if (!macroNames.insert(b.name).second) return error("macro '" + b.name + "' defined twice");
                    current = std::move(b);
                    // pos is already past the `macro` line, so the count begins with the first
                    // line of the block.
                    current->code.reserve(instructionLinesBeforeEnd(text, pos));
                    inBody = false;
                } else if (r.acceptWord("body")) {
                    if (sawBody) return error("a module has one body");
                    if (!r.atEnd()) r.fail("unexpected text after 'body'");
                    sawBody = true;
                    current = MacroBuilder{};
                    current->code.reserve(instructionLinesBeforeEnd(text, pos));
                    current->startLine = lineNo;
                    inBody = true;
                } else {
                    return error("expected 'macro', 'body', 'anim' or 'library'");
                }
                continue;
            }
            if (r.acceptWord("end")) {
                if (!r.atEnd()) r.fail("unexpected text after 'end'");
                if (inBody) mod.body = finish(*current, names);
                else mod.macros.push_back(finish(*current, names));
                current.reset();
                continue;
            }
            // Read in place; a line that fails fails the whole module.
            Instruction& ins = current->code.emplace_back();
            // `ins` refers into `code`, so nothing may be added to that list until this line is
            // finished.
            parseInstruction(r, ins, scratch);
            ins.line = lineNo;
            if (ins.kind == kLabel) {
                // Comparing addresses is enough here, since equal labels are interned to one text.
                if (!current->labelNames.insert(&ins.name.str()).second)
                    return error("label '" + ins.name + "' defined twice");
                // The size already counts the label itself: for a label that is the third
                // instruction it is 3, and 4 is stored, the 1-based index of the instruction after
                // it. A label at the end points one past the last instruction.
                current->labels.emplace_back(ins.name.str(), static_cast<int>(current->code.size()) + 1);
            }
        } catch (const Failure& f) {
            return error(f.message);
        }
    }
    if (!sawHeader) return ParseError{file, 1, "a module begins with the line '#hbc 1'"};
    if (current) {
        // Reports the line that opened the block, as the end of the text says little about where
        // the 'end' belongs.
        return ParseError{file, current->startLine,
                          (inBody ? std::string("body") : "macro '" + current->name + "'") + " has no 'end'"};
    }
    // A module without a body gets an empty one, so `body` is never null in a parsed module.
    if (!mod.body) {
        MacroBuilder empty;
        mod.body = finish(empty, names);
    }
    return mod;
}

}  // namespace vm
