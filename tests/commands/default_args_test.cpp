// Argument precedence through real calls: what the call wrote (the empty text and 0 included), then
// the project default of "기본값", then the handler's own default.
#include "CommandFixture.h"
#include "commands/Args.h"

namespace {

// Two macros take the two routes an argument can be read by. "인자" runs the handler T_ARGS, which
// returns its argument "값" or the text "handler" when nothing supplies one. "토크" is an ordinary
// scene macro that copies its argument variable into "읽음", so the default has to reach a plain
// variable read as well.
class DefaultArgsTest : public commandtest::CommandTest {
protected:
    void SetUp() override {
        // The base set-up runs before the handler and the module are registered, because both go
        // into the machine that vm() returns.
        CommandTest::SetUp();
        vm().handlers.set("T_ARGS", [](vm::Machine& m) { m.returnValue(commands::Args(m, "인자").raw("값", "handler")); });
        module("args.hbx", "macro 인자\n  handler T_ARGS\nend\nmacro 토크\n  set 읽음 = 토크.대사\nend\n");
        vm().OpenHBX("args.hbx");
    }
};

struct Case {
    const char* what;
    const char* setup;  // lines run before the call
    const char* call;
    // A vm::Value, so that one table can expect texts and numbers alike.
    vm::Value expected;
};

TEST_F(DefaultArgsTest, WrittenThenProjectDefaultThenTheHandlersDefault) {
    const char* setD = "  call 기본값(매크로명=\"인자\", 인자명=\"값\", 값=\"d\")\n";
    const Case cases[] = {
        {"written text over the default", setD, "인자(값=\"w\")", "w"},
        {"written empty text over the default", setD, "인자(값=\"\")", ""},
        {"written 0 over the default", setD, "인자(값=0)", 0.0},
        {"the default when not written", setD, "인자()", "d"},
        {"a number as the default", "  call 기본값(매크로명=\"인자\", 인자명=\"값\", 값=5)\n", "인자()", 5.0},
        {"기본값 without 값 sets the empty text", "  call 기본값(매크로명=\"인자\", 인자명=\"값\")\n", "인자()", ""},
        {"the handler's default without either", "", "인자()", "handler"},
        {"기본값해제 brings the handler's default back",
         "  call 기본값(매크로명=\"인자\", 인자명=\"값\", 값=\"d\")\n  call 기본값해제(매크로명=\"인자\", 인자명=\"값\")\n", "인자()",
         "handler"},
        {"기본값해제 of a default never set", "  call 기본값해제(매크로명=\"인자\", 인자명=\"값\")\n", "인자()", "handler"},
        {"another argument's default does not serve", "  call 기본값(매크로명=\"인자\", 인자명=\"다른\", 값=\"d\")\n", "인자()",
         "handler"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A project default is an ordinary variable and outlives the call that set it. Without
        // these two lines the "d" of the first row would still be there in the row that expects
        // "handler".
        vm().vars().eraseRaw("___인자.값");
        vm().vars().eraseRaw("___인자.다른");
        runBody(std::string(c.setup) + "  set 결과 = " + c.call + "\n");
        EXPECT_EQ(var("결과"), c.expected);
        EXPECT_EQ(vm().vars().raw("인자.값"), nullptr) << "the argument variable is gone after the call";
    }
    // The streamed front() is evaluated only when the check fails, that is when the list has an
    // element, so an empty list is never read.
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(DefaultArgsTest, AProjectDefaultServesASceneMacroToo) {
    runBody("  call 기본값(매크로명=\"토크\", 인자명=\"대사\", 값=\"기본 대사\")\n  call 토크()\n  set 첫째 = 읽음\n"
            "  call 토크(대사=\"직접\")\n");
    EXPECT_EQ(var("첫째"), vm::Value("기본 대사"));
    EXPECT_EQ(var("읽음"), vm::Value("직접"));
    EXPECT_EQ(vm().vars().raw("___토크.대사")->text(), "기본 대사") << "an ordinary variable under the ___ name";
}

TEST_F(DefaultArgsTest, TheDefaultIsTheVariableUnderTheJoinedName) {
    runBody("  call 기본값(매크로명=\"이미지\", 인자명=\"효과\", 값=\"페이드\")\n");
    // An ASSERT, because the next line dereferences the pointer.
    ASSERT_NE(vm().vars().raw("___이미지.효과"), nullptr);
    EXPECT_EQ(*vm().vars().raw("___이미지.효과"), vm::Value("페이드"));
    runBody("  call 기본값해제(매크로명=\"이미지\", 인자명=\"효과\")\n");
    EXPECT_EQ(vm().vars().raw("___이미지.효과"), nullptr);
}

}  // namespace
