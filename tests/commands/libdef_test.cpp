// The standard macro module: one command macro per row of the command table, nothing run when it
// is opened or run, and handlers looked up by name each time a command is entered.
#include <utility>
#include <variant>

#include "CommandFixture.h"
#include "vm/module/ModuleParser.h"

namespace {

using commandtest::CommandTest;

// The command table: command name and handler, family by family.
const std::vector<std::pair<std::string, std::string>> kCommandTable = {
    // project defaults
    {"기본값", "HBX_SETDEFAULTARGU"},
    {"기본값해제", "HBX_DELDEFAULTARGU"},
    // images, texts and nodes
    {"이미지", "HBX_IMAGE"},
    {"텍스트", "HBX_TEXT"},
    {"노드", "HBX_NODE"},
    {"삭제", "HBX_DELETENODE"},
    {"이미지로딩", "HBX_IMAGE_LOAD"},
    {"메모리최적화", "HBX_CLEANUP_MEMORY"},
    {"화면초기화", "HBX_SCREENCLEAN"},
    {"노드정보", "HBX_GET_NODEINFO"},
    {"비디오", "HBX_MOVIE_PLAYER"},
    // touch areas, blockers, sliders and input fields
    {"터치영역", "HBX_TOUCHAREA"},
    {"이전터치막기", "HBX_MODAL_NODE"},
    {"슬라이더", "HBX_SLIDER"},
    {"슬라이더값", "HBX_SLIDERVALUE"},
    {"입력필드", "HBX_TEXTINPUT"},
    {"입력필드가져오기", "HBX_TEXTINPUT_GET"},
    // animations
    {"애니메이션", "HBX_ANIMATION"},
    {"애니메이션중지", "HBX_ANIMATIONSTOP"},
    {"사용자애니메이션", "HBX_CUSTOMANIMATION"},
    // filters and transitions
    {"필터", "HBX_SCREENFILTER"},
    {"필터삭제", "HBX_REMOVESCREENFILTER"},
    {"전환", "HBX_TRANSITION"},
    // flow and timers
    {"멈춤", "HBX_STOP"},
    {"대기", "HBX_WAIT"},
    {"북마크이동", "HBX_GOTOBOOKMARK"},
    {"타이머", "HBX_TIMER"},
    {"타이머종료", "HBX_TIMER_EXIT"},
    // key, gesture and variable hooks
    {"키입력", "HBX_REGIST_KEYBOARD"},
    {"키입력해제", "HBX_UNREGIST_KEYBOARD"},
    {"이전키입력막기", "HBX_MODAL_KEY"},
    {"터치제스처", "HBX_TOUCHGESTURE"},
    {"터치제스처해제", "HBX_REMOVETOUCHGESTURE"},
    {"변수트리거", "HBX_REGIST_VARIABLE_TRIGGER"},
    {"변수트리거해제", "HBX_UNREGIST_VARIABLE_TRIGGER"},
    // values
    {"수변환", "HBX_TOINT"},
    {"랜덤", "HBX_RANDOM"},
    {"변수", "HBX_GETSET_VARIABLE"},
    {"타입체크", "HBX_VALUE_TYPE_CHECK"},
    {"문자열일부", "HBX_STRING_SUB"},
    {"제이슨파싱", "HBX_JSON_PARSE"},
    {"시간정보", "HBX_DATEINFO"},
    {"엑셀", "HBX_GET_XLSX_DATA"},
    {"소수점버림", "HBX_FLOOR"},
    {"반올림", "HBX_ROUND"},
    {"현재환경", "HBX_GET_ENVIRONMENT"},
    // sound and music
    {"효과음", "HBX_PLAYSOUND"},
    {"효과음끄기", "HBX_STOPSOUND"},
    {"배경음", "HBX_PLAYBGM"},
    {"배경음끄기", "HBX_STOPBGM"},
    {"배경음볼륨", "HBX_CHANGE_BGM_VOLUME"},
    // device services
    {"로그", "HBX_LOG"},
    {"로컬푸시", "HBX_LOCAL_PUSH"},
    {"인터넷연결", "HBX_HTTP_REQUEST"},
    {"브라우저", "HBX_BROWSER_OPEN"},
    {"광고", "HBX_ADS"},
    {"벙글광고초기화", "HBX_VUNGLE_INIT"},
    {"벙글광고표기", "HBX_VUNGLE_SHOW"},
    {"진동", "HBX_VIBRATE"},
    {"확장파일검사", "HBX_ANDROIDEXTENSION_CHECK"},
    {"확장파일다운로드", "HBX_ANDROIDEXTENSION_DOWNLOAD"},
    {"확장파일마운트", "HBX_ANDROIDEXTENSION_MOUNT"},
    // dialogue and click wait
    {"독백", "HBX_MONOLOG"},
    {"대화", "HBX_DIALOG"},
    {"대사지우기", "HBX_REMOVEDIALOG"},
    {"클릭대기", "HBX_CLICKWAIT"},
    // text-window configuration
    {"대사창수정", "HBX_DIALOG_CONFIG"},
    // reading flow and backlog
    {"백로그", "HBX_BACKLOG"},
    {"백로그설정", "HBX_BACKLOG_SETTING"},
    {"백로그초기화", "HBX_BACKLOG_CLEAR"},
    {"백로그숨김", "HBX_BACKLOG_HIDE"},
    {"빨리감기", "HBX_SWITCH_SKIP_ALLOW"},
    {"빨리감기시작", "HBX_START_FASTSKIP"},
    {"빨리감기중단", "HBX_STOP_FASTSKIP"},
    {"자동읽기시작", "HBX_START_AUTOREAD"},
    {"자동읽기중단", "HBX_STOP_AUTOREAD"},
    {"대사창끄기", "HBX_HIDE_DIALOG"},
    {"대사창켜기", "HBX_SHOW_DIALOG"},
    {"대사넘김", "HBX_SKIP_DIALOG"},
    // save slots
    {"저장", "HBX_SAVE"},
    {"저장삭제", "HBX_SAVE_DELETE"},
    {"저장체크", "HBX_VM_CHECKSAVE"},
    {"스크린샷", "HBX_SCREENSHOT"},
    // loading
    {"불러오기", "HBX_VM_LOAD"},
    // settings and exit
    {"전체화면전환", "HBX_FULLSCREENSWITCH"},
    {"저장변수적용", "HBX_SAVEVARFLUSH"},
    {"게임종료", "HBX_APP_EXIT"},
};

// Rows and macros are compared index by index, so the order of the module is checked as well as
// its contents. Moving one macro fails here even when names and handlers still match.
TEST(Libdef, HoldsOneCommandMacroPerRowOfTheCommandTableAndAnEmptyBody) {
    auto parsed = vm::parseModule(commandtest::readLibdef(), "libdef.hbx");
    // The text after << is evaluated only when the assertion fails. Reading the ParseError out of
    // the variant is therefore not reached after a successful parse, where std::get would throw.
    ASSERT_TRUE(std::holds_alternative<vm::Module>(parsed)) << std::get<vm::ParseError>(parsed).message;
    const vm::Module& m = std::get<vm::Module>(parsed);
    // The count is written out as well as compared with the module, so removing the same command
    // from both the table and the module still fails. Adding a command means changing this number
    // and the 89 in the next test.
    ASSERT_EQ(kCommandTable.size(), 87u);
    // Fatal on a mismatch, because the loop indexes m.macros with the table's index and would run
    // past the end of a shorter module.
    ASSERT_EQ(m.macros.size(), kCommandTable.size());
    for (size_t i = 0; i < kCommandTable.size(); ++i) {
        const vm::MacroCode& macro = *m.macros[i];
        SCOPED_TRACE(kCommandTable[i].first);
        EXPECT_EQ(macro.name, kCommandTable[i].first);
        // Exactly one instruction means the macro does nothing around its handler call. The check
        // is fatal because code[0] is read next.
        ASSERT_EQ(macro.code.size(), 1u);
        const vm::Instruction& ins = macro.code[0];
        EXPECT_EQ(ins.kind, vm::kCall);
        EXPECT_EQ(ins.body, vm::Instruction::Body::Handler);
        EXPECT_EQ(ins.name, kCommandTable[i].second);
        EXPECT_TRUE(ins.pre.empty());
        EXPECT_TRUE(macro.labels->empty());
    }
    // Everything the module defines must come from its macros. An instruction at top level would
    // run each time a script runs the module.
    EXPECT_TRUE(m.body->code.empty());
    EXPECT_TRUE(m.animations.empty());
    EXPECT_TRUE(m.library.empty());
}

class LibdefTest : public CommandTest {};

// The module is opened once directly and twice through the script command, so a load that appended
// its macros instead of replacing them would show as a larger table.
TEST_F(LibdefTest, OpeningAndRunningItTwiceLeavesOneMacroPerCommandAndRunsNothing) {
    const size_t before = vm().macroTable().size();  // the built-in 스크립트, the 87 commands, the body
    EXPECT_EQ(before, 89u);
    const size_t variables = vm().vars().size();
    vm().OpenHBX("libdef.hbx");
    runBody("  call 스크립트(파일명=\"libdef.hbx\", 실행=\"예\")\n  call 스크립트(파일명=\"libdef.hbx\", 실행=\"예\")\n");
    // The expected size is 89 + 1 = 90, since both script calls sit in a single body. Running them
    // in two bodies would change the sum.
    EXPECT_EQ(vm().macroTable().size(), before + 1) << "only the body module that ran it joins";
    for (const auto& [command, handler] : kCommandTable) {
        const vm::MacroEntry* entry = vm().macro(command);
        ASSERT_NE(entry, nullptr) << command;
        // The entries must still name the module itself as their source, not the body that asked
        // for it to be run.
        EXPECT_EQ(entry->source.modulePath, "libdef.hbx");
    }
    EXPECT_EQ(vm().vars().size(), variables);
    EXPECT_EQ(liveThreads(), 0);
    // front() on an empty vector is undefined, but the message is built only when the check has
    // failed, and then there is a line to show.
    EXPECT_TRUE(printed.empty()) << printed.front();
    // In the order of the command table, as a save lists the macro table.
    std::vector<std::string> order;
    // The path alone does not pick out the commands. Table rows with an empty entry are left out,
    // so that only the named macros are counted and compared.
    for (const auto& [name, entry] : vm().macroTable())
        if (entry.source.modulePath == "libdef.hbx" && !entry.source.entry.empty()) order.push_back(name);
    // Equal sizes are required before the loop, which reads both lists with one index.
    ASSERT_EQ(order.size(), kCommandTable.size());
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(order[i], kCommandTable[i].first);
}

// The command runs once with its original handler before the swap. A macro that kept the handler
// from its first call would leave calls at 0.
TEST_F(LibdefTest, AHandlerReboundAfterItIsTheOneCalledNext) {
    int calls = 0;
    runBody("  call 대기(시간=0)\n  set 끝 = 1\n");
    // The zero wait gets one frame to finish, so the assertion below proves that the original
    // handler let the thread go on.
    frames(1);
    ASSERT_EQ(num("끝"), 1);
    // The handler refers to a local of this test, so no script may call the command after the test
    // body returns.
    vm().handlers.set("HBX_WAIT", [&calls](vm::Machine& m) {
        ++calls;
        m.returnValue(m.ARGU("대기", "시간", 0.0));
    });
    // No frame is stepped after this body. The result can be 7 at once only if the argument went
    // straight through the replacement; a real wait of seven seconds would leave the variable
    // unset.
    runBody("  set 결과 = 대기(시간=7)\n");
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(num("결과"), 7) << "the rebound handler ran, and did not sleep";
    EXPECT_EQ(liveThreads(), 0);
}

// Only the handler is erased, the macro stays in the table. With its handler 멈춤 parks the thread,
// so reaching the next statement shows that the call was passed over.
TEST_F(LibdefTest, ACommandWhoseHandlerIsMissingPrintsAndTheThreadGoesOn) {
    vm().handlers.erase("HBX_STOP");
    runBody("  call 멈춤()\n  set 다음 = 1\n");
    EXPECT_EQ(num("다음"), 1);
    // The message tests for emptiness itself, because this check can fail with nothing printed at
    // all.
    EXPECT_TRUE(printedLine("HBX_STOP")) << (printed.empty() ? "" : printed.front());
}

// No timer of this name was started. The result must be the number 0, which differs from the empty
// vm::Value() that an unset variable reads as.
TEST_F(LibdefTest, ACommandWithoutAResultHandsZeroToTheCaller) {
    runBody("  set 결과 = 타이머종료(아이디=\"없음\")\n");
    EXPECT_EQ(var("결과"), vm::Value(0.0));
}

}  // namespace
