/*
 * Checks how a command finds and converts its arguments, first by setting machine variables
 * directly and then by running small modules. A lookup tries the value set by the call, then the
 * project default under the "___" prefix, then the fallback given in code. The table drives this
 * chain through one reader per kind of value. The later tests take the command's name from the
 * running handler instead of passing it in, which ties the lookup to the macro that bound the
 * handler.
 */
#include <optional>

#include "VmFixture.h"
#include "vm/CommandArgs.h"

using vm::CommandArgs;
using vm::Value;

namespace {

enum class Read { Raw, Text, Number, Flag };

// One row of the table; an empty optional stands for a variable that is nil.
struct ArgCase {
    const char* what;
    std::optional<Value> set;             // "명령.인자", as a call sets it
    std::optional<Value> projectDefault;  // "___명령.인자"
    Read read;
    Value fallback;
    Value expected;
};

// Wraps each typed result in a Value so that all rows share one comparison. The fallback must be
// of the kind being read, since it is unpacked by that kind's accessor.
Value readArg(const CommandArgs& args, Read read, const Value& fallback) {
    switch (read) {
    case Read::Raw: return args.raw("인자", fallback);
    case Read::Text: return Value(args.text("인자", fallback.text()));
    case Read::Number: return Value(args.number("인자", fallback.number()));
    case Read::Flag: return Value(args.flag("인자", fallback.boolean()));
    }
    // Reached by no listed enumerator; it gives the function a result on every path.
    return {};
}

}  // namespace

// A set false falls through to the next source when a number is read: false with a project default
// of "4" gives 4. A flag is true just for the exact text 예, so true, 1 and "예 " all read as false,
// even against a fallback of true.
TEST_F(VmFixture, CommandArgumentsFollowTheDefaultChainAndTheirKind) {
    const Value none;
    const ArgCase cases[] = {
        {"number set", Value(3), {}, Read::Number, Value(7), Value(3)},
        {"number from a decimal text", Value(" 2.5 "), {}, Read::Number, Value(7), Value(2.5)},
        {"number from a hexadecimal text", Value("0x10"), {}, Read::Number, Value(7), Value(16)},
        {"number from the project default", {}, Value("4"), Read::Number, Value(7), Value(4)},
        {"number set beats the project default", Value(5), Value(4), Read::Number, Value(7), Value(5)},
        {"number neither", {}, {}, Read::Number, Value(7), Value(7)},
        {"false counts as unset", Value(false), Value(4), Read::Number, Value(7), Value(4)},
        {"false without a project default", Value(false), {}, Read::Number, Value(7), Value(7)},
        {"text set", Value("가나"), {}, Read::Text, Value("기본"), Value("가나")},
        {"text of a number", Value(12), {}, Read::Text, Value("기본"), Value("12")},
        {"text from the project default", {}, Value("디폴트"), Read::Text, Value("기본"), Value("디폴트")},
        {"text neither", {}, {}, Read::Text, Value("기본"), Value("기본")},
        {"flag 예", Value("예"), {}, Read::Flag, Value(false), Value(true)},
        {"flag 예 with a space", Value("예 "), {}, Read::Flag, Value(true), Value(false)},
        {"flag 아니오", Value("아니오"), {}, Read::Flag, Value(true), Value(false)},
        {"flag yes", Value("yes"), {}, Read::Flag, Value(true), Value(false)},
        {"flag true", Value(true), {}, Read::Flag, Value(true), Value(false)},
        {"flag 1", Value(1), {}, Read::Flag, Value(true), Value(false)},
        {"flag from the project default", {}, Value("예"), Read::Flag, Value(false), Value(true)},
        {"flag set beats the project default", Value("아니오"), Value("예"), Read::Flag, Value(true), Value(false)},
        {"flag neither", {}, {}, Read::Flag, Value(true), Value(true)},
        {"raw set", Value("x"), {}, Read::Raw, none, Value("x")},
        {"raw from the project default", {}, Value(2), Read::Raw, none, Value(2)},
        {"raw neither", {}, {}, Read::Raw, Value("f"), Value("f")},
        {"raw neither, no default", {}, {}, Read::Raw, none, none},
    };
    for (const auto& c : cases) {
        // Both variables are written for each row, nil included, because the machine outlives the
        // row and would carry over earlier values.
        vm.vars().set("명령.인자", c.set.value_or(none));
        vm.vars().set("___명령.인자", c.projectDefault.value_or(none));
        CommandArgs args(vm, "명령");
        EXPECT_EQ(args.name(), "명령");
        EXPECT_EQ(readArg(args, c.read, c.fallback), c.expected) << c.what;
    }
}

TEST_F(VmFixture, CommandArgumentThatIsNoNumberFailsTheCommand) {
    vm.vars().set("명령.인자", Value("열"));
    EXPECT_THROW(CommandArgs(vm, "명령").number("인자", 1), vm::ScriptError);
    vm.handlers.set("T_NUM", [](vm::Machine& m) { m.sleep(CommandArgs::ofRunningCommand(m).number("시간")); });
    module("s", "macro 재기\n  handler T_NUM\nend\nbody\n  call 재기(시간=\"열\")\n  call 로그(v=\"on\")\nend\n");
    vm.call("s");
    EXPECT_TRUE(printedLine("재기 (line 3): argument 시간 is not a number"));
    // The failing command is abandoned but the scene goes on to its next call.
    EXPECT_EQ(log(), "on");
}

// Both calls pass an argument named v, so a lookup by the wrong macro would show "nested" instead
// of "outer".
TEST_F(VmFixture, RunningCommandIsTheMacroThatBindsTheHandler) {
    vm.handlers.set("T_ARGS", [](vm::Machine& m) {
        CommandArgs args = CommandArgs::ofRunningCommand(m);
        m.vars().set("seen", Value(args.name() + ":" + args.text("v", "-")));
    });
    // The handler of 바깥 runs after its nested call to 로그 has returned.
    module("s", "macro 바깥\n  call 로그(v=\"nested\")\n  handler T_ARGS\nend\n"
                "body\n  call 바깥(v=\"outer\")\nend\n");
    vm.call("s");
    EXPECT_EQ(vm.vars().get("seen"), Value("바깥:outer"));
    EXPECT_EQ(log(), "nested");
    // With no handler running there is no command, and the name is empty.
    EXPECT_EQ(CommandArgs::ofRunningCommand(vm).name(), "");
}
