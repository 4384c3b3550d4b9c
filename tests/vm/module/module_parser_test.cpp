/*
 * Module texts are passed to parseModule, which returns either a Module or a ParseError. For
 * accepted texts the tests check how source lines become instructions, nested calls and label
 * tables; for refused ones they check the line number and part of the message. Further tests deal
 * with size: nesting is limited to 200 levels, while operator chains and label tables may be very
 * long. Parsing is all that happens here, no instruction is run.
 */
#include <gtest/gtest.h>

#include "vm/module/ModuleParser.h"

using namespace vm;

// An error is recorded as a failure without ending the test. The empty Module returned in that
// case has no macros, so a caller must check the count before it uses an index.
static Module parseOk(const std::string& text) {
    auto r = parseModule(text, "t.hbc");
    if (auto* e = std::get_if<ParseError>(&r)) ADD_FAILURE() << e->text();
    return std::holds_alternative<Module>(r) ? std::move(std::get<Module>(r)) : Module{};
}

TEST(ModuleParser, RegistersEveryPartOfTheExampleModule) {
    Module m = parseOk(R"(#hbc 1
library KovaLib
anim {"name":"정비례페이드인2","nodes":[]}
macro 꽃잎
  set 꽃_변수 = 꽃_변수 + 1
  call 이미지(아이디="꽃" + 꽃_변수, 파일명="bg/effect/snow" + 랜덤(시작=1, 끝=2) + ".png", y=-28)
end
macro saveslot
  label saveslot
  if 저장체크(번호=슬롯) == 1 else %else_3_0
  hyper 게임시작
  label %else_3_0
end
macro 이미지
  handler HBX_IMAGE
end
body
  set $main = 0                                 #lc:1 | ln:3
  text "\n그날은"                                #lc:2 | ln:5
  markup 클릭                                    #lc:3 | ln:5
  markup = "토크.대사"
  label 게임시작                                 #lc:4 | ln:6
  call 스크립트(파일명="시나리오.hbx", 실행="예") #lc:5 | ln:7
  return
end
)");
    EXPECT_EQ(m.library, "KovaLib");
    ASSERT_EQ(m.animations.size(), 1u);
    EXPECT_EQ(m.animations[0].line, 3);
    ASSERT_EQ(m.macros.size(), 3u);
    EXPECT_EQ(m.macros[0]->name, "꽃잎");

    const Instruction& call = m.macros[0]->code[1];
    EXPECT_EQ(call.kind, kCall);
    ASSERT_EQ(call.pre.size(), 2u);  // the nested call comes first
    EXPECT_EQ(call.pre[0].macro, "랜덤");
    EXPECT_EQ(call.pre[0].arguments[0].variable, "랜덤.시작");
    // The instruction's own call is the last entry in pre, after the calls its arguments need.
    // Each argument is stored in a variable named after the macro and the argument, joined by a
    // dot.
    EXPECT_EQ(call.pre[1].macro, "이미지");
    ASSERT_EQ(call.pre[1].arguments.size(), 3u);
    EXPECT_EQ(call.pre[1].arguments[2].variable, "이미지.y");

    // A label is an instruction too, and its table entry is the position after it, counted from 1.
    // saveslot is the first instruction and gives 2; %else_3_0 is the fourth and last and gives 5.
    const auto& labels = *m.macros[1]->labels;
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(*findLabel(labels, "saveslot"), 2);
    EXPECT_EQ(*findLabel(labels, "%else_3_0"), 5);  // one past the last instruction
    EXPECT_EQ(m.macros[1]->code[1].kind, kConditional);
    EXPECT_EQ(m.macros[1]->code[1].elseLabel, "%else_3_0");
    EXPECT_EQ(m.macros[1]->code[2].kind, kHyperGoto);
    EXPECT_EQ(m.macros[2]->code[0].body, Instruction::Body::Handler);

    const auto& body = m.body->code;
    ASSERT_EQ(body.size(), 7u);
    EXPECT_EQ(body[1].kind, kText);
    // The text is split into whole characters, not bytes, and the escape \n becomes a single
    // piece.
    EXPECT_EQ(body[1].texts, (std::vector<std::string>{"\n", "그", "날", "은"}));
    EXPECT_EQ(body[2].name, "클릭");
    // A markup line with a value has "=" as its name and keeps the value in texts.
    EXPECT_EQ(body[3].name, "=");
    EXPECT_EQ(body[3].texts, std::vector<std::string>{"토크.대사"});
    EXPECT_EQ(body[6].kind, kReturn);
    EXPECT_EQ(*findLabel(*m.body->labels, "게임시작"), 6);
    // Lines are counted from the '#hbc 1' line as 1, so blocks before the body count as well.
    EXPECT_EQ(body[5].line, 23);
}

TEST(ModuleParser, MalformedModulesGiveAClearErrorAtTheirLine) {
    struct Case {
        const char* text;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"", 1, "begins with the line '#hbc 1'"},
        {"garbage\n", 1, "begins with the line '#hbc 1'"},
        {"#hbc 2\n", 1, "unsupported"},
        {"#hbc 1\nbody\n  set x 1\nend\n", 3, "expected '='"},
        {"#hbc 1\nbody\n  call f(a=1\nend\n", 3, "',' or ')'"},
        {"#hbc 1\nbody\n  call f(a=1, a=2)\nend\n", 3, "given twice"},
        {"#hbc 1\nbody\n  text \"abc\nend\n", 3, "unterminated text"},
        {"#hbc 1\nbody\n  text \"\\q\"\nend\n", 3, "unknown escape"},
        {"#hbc 1\nbody\n  frobnicate\nend\n", 3, "unknown instruction"},
        {"#hbc 1\nbody\n  set x = (1 + 2\nend\n", 3, "')'"},
        {"#hbc 1\nbody\n  set x = 1 2\nend\n", 3, "unexpected text"},
        {"#hbc 1\nbody\n  set x = %2\nend\n", 3, "names no earlier call"},
        {"#hbc 1\nbody\n  if x == 1\nend\n", 3, "expected 'else'"},
        {"#hbc 1\nbody\n  label a\n  label a\nend\n", 4, "defined twice"},
        {"#hbc 1\nmacro m\nend\nmacro m\nend\n", 4, "defined twice"},
        {"#hbc 1\nbody\nend\nbody\nend\n", 4, "one body"},
        {"#hbc 1\nmacro m\n  set x = 1\n", 2, "has no 'end'"},
        {"#hbc 1\nanim {not json}\n", 2, "JSON object"},
        {"#hbc 1\nset x = 1\n", 2, "expected 'macro'"},
        {"#hbc 1\nbody\n  goto\nend\n", 3, "expected a label"},
        {"#hbc 1\nbody\n  set x = 0x\nend\n", 3, "malformed number"},
        {"#hbc 1\nbody\n  set x = \"a\0b\"\nend\n", 3, "NUL"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        if (std::string(c.message) == "NUL") text = std::string("#hbc 1\nbody\n  set x = \"a\0b\"\nend\n", 30);
        auto r = parseModule(text, "bad.hbc");
        ASSERT_TRUE(std::holds_alternative<ParseError>(r)) << c.text;
        const auto& e = std::get<ParseError>(r);
        EXPECT_EQ(e.line, c.line) << c.text << " -> " << e.text();
        EXPECT_NE(e.text().find(c.message), std::string::npos) << c.text << " -> " << e.text();
        // rfind with position 0 can match only at the very start, so this checks that the error
        // begins with the name given to parseModule.
        EXPECT_EQ(e.text().rfind("bad.hbc:", 0), 0u);
    }
}

TEST(ModuleParser, DeeplyNestedExpressionIsRefusedNotACrash) {
    // None of the 5000 parentheses is closed. The expected error is about depth, so the limit has
    // to act while they are being opened, before a missing ')' is noticed.
    std::string deep(5000, '(');
    auto r = parseModule("#hbc 1\nbody\n  set x = " + deep + "1\nend\n", "deep.hbc");
    ASSERT_TRUE(std::holds_alternative<ParseError>(r));
    EXPECT_NE(std::get<ParseError>(r).message.find("nested too deeply"), std::string::npos);
}


namespace {

std::string nestedText(const std::string& open, const std::string& inner, const std::string& close, int levels) {
    std::string s;
    for (int i = 0; i < levels; ++i) s += open;
    s += inner;
    for (int i = 0; i < levels; ++i) s += close;
    return s;
}

}  // namespace

TEST(ModuleParser, NestingPastTwoHundredLevelsIsRefusedAtItsLine) {
    struct Case {
        const char* what;
        std::string line;
        bool accepted;
    };
    // A call instruction uses one level itself, so only 199 parentheses fit inside it. "-(" uses
    // two, so 101 of them make 202 and are refused. Binary operators add no level, which is why
    // the chains inside 200 parentheses pass.
    const Case cases[] = {
        {"200 parentheses", "set x = " + nestedText("(", "1", ")", 200), true},
        {"201 parentheses", "set x = " + nestedText("(", "1", ")", 201), false},
        {"200 calls", "set x = " + nestedText("f(a=", "1", ")", 200), true},
        {"201 calls", "set x = " + nestedText("f(a=", "1", ")", 201), false},
        {"a call instruction and 199 parentheses", "call f(a=" + nestedText("(", "1", ")", 199) + ")", true},
        {"a call instruction and 200 parentheses", "call f(a=" + nestedText("(", "1", ")", 200) + ")", false},
        {"200 unary minus", "set x = " + std::string(200, '-') + "1", true},
        {"201 unary minus", "set x = " + std::string(201, '-') + "1", false},
        {"101 negated parentheses", "if " + nestedText("-(", "1", ")", 101) + " else a", false},
        {"long chains inside 200 parentheses", "set x = " + nestedText("(1 + 2 * ", "1", ")", 200), true},
    };
    for (const auto& c : cases) {
        auto r = parseModule("#hbc 1\nbody\n  " + c.line + "\nend\n", "deep.hbc");
        if (c.accepted) {
            // The message is built only if the check fails, and r then holds a ParseError. With a
            // Module in r, std::get would throw.
            EXPECT_TRUE(std::holds_alternative<Module>(r)) << c.what << ": " << std::get<ParseError>(r).text();
            continue;
        }
        ASSERT_TRUE(std::holds_alternative<ParseError>(r)) << c.what;
        const std::string text = std::get<ParseError>(r).text();
        EXPECT_EQ(text.rfind("deep.hbc:3: expression nested too deeply", 0), 0u) << c.what << ": " << text;
    }
}

// Nothing in it runs; parsing it and freeing it must not need a stack as deep as the chain is long.
TEST(ModuleParser, AMillionTermChainInAMacroParsesAndIsFreed) {
    std::string chain = "1";
    chain.reserve(4'000'000);
    // Odd i adds " + 1" and even i adds " or 1", so operators of two precedences alternate along
    // the chain.
    for (int i = 1; i < 1'000'000; ++i) chain += i % 2 ? " + 1" : " or 1";
    {
        // m is destroyed at the end of this block, so freeing the long chain is part of the test.
        Module m = parseOk("#hbc 1\nmacro never\n  set x = " + chain + "\n  set y = 2\nend\n");
        ASSERT_EQ(m.macros.size(), 1u);
        EXPECT_EQ(m.macros[0]->code.size(), 2u);
    }
    // The trailing + has no right operand, so the error comes after the whole chain has been read,
    // and the unfinished expression has to be freed too.
    auto r = parseModule("#hbc 1\nmacro never\n  set x = " + chain + " +\nend\n", "long.hbc");
    ASSERT_TRUE(std::holds_alternative<ParseError>(r));
    EXPECT_EQ(std::get<ParseError>(r).line, 3);
}

// The table keeps the order of the source, whatever order a lookup index keeps; a repeat is found
// however far apart the two lines are.
TEST(ModuleParser, LabelTablesKeepSourceOrderAndRefuseARepeat) {
    std::string text = "#hbc 1\nmacro m\n";
    LabelTable expected;
    for (int i = 0; i < 3000; ++i) {
        // 3001 is a prime that does not divide 7919, so the 3000 labels all differ but come in
        // scrambled order: L0, L1917, L833. A table sorted by name or number would not match.
        const std::string label = "L" + std::to_string((i * 7919) % 3001);
        text += "  label " + label + "\n  set x = " + std::to_string(i) + "\n";
        // Each round adds a label and a set, so label i is instruction 2 * i + 1 and its entry is
        // one more: 2 for the first, 4 for the second.
        expected.emplace_back(label, 2 * i + 2);
    }
    Module m = parseOk(text + "end\n");
    ASSERT_EQ(m.macros.size(), 1u);
    EXPECT_EQ(*m.macros[0]->labels, expected);

    auto r = parseModule(text + "  label " + expected.front().first + "\nend\n", "labels.hbc");
    ASSERT_TRUE(std::holds_alternative<ParseError>(r));
    EXPECT_EQ(std::get<ParseError>(r).text(), "labels.hbc:6003: label '" + expected.front().first + "' defined twice");

    // Labels of different macros are separate tables.
    Module two = parseOk("#hbc 1\nmacro a\n  label x\nend\nmacro b\n  label x\nend\nbody\n  label x\nend\n");
    EXPECT_EQ(*two.macros[1]->labels, (LabelTable{{"x", 2}}));
    EXPECT_EQ(*two.body->labels, (LabelTable{{"x", 2}}));
}
