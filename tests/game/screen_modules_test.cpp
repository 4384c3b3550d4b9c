// The screens' modules as the parser reads them: every instruction in its place, the labels where
// saves and bookmarks expect them, and the source-line markers naming the body's instructions.
#include <regex>

#include "ScreenModules.h"

namespace {

using namespace screentest;

// One expected listing, compared with a parsed macro or body. The strings give an instruction's
// kind and its target or callee, not its arguments, so changing a file name passes while adding,
// dropping or swapping instructions fails.
struct MacroShape {
    const char* module;
    const char* macro;  // empty: the body
    std::vector<std::string> instructions;
    // The number is that of the instruction after the label, counted from 1. In 토크 the label
    // %else_7_0 is instruction 15 and gives 16. A label that ends its macro gives one past the
    // last: %if_end_7 is the 22nd of 22 and gives 23.
    std::vector<std::pair<std::string, int>> labels;
};

std::vector<std::string> repeat(const std::string& s, int n) { return std::vector<std::string>(n, s); }
// Flattens the parts in order, so a listing can mix literal steps with repeated runs and still be
// one flat vector.
std::vector<std::string> join(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The steps of one talk line. 토크 holds them twice, once in each branch of its first "if", at
// instructions 7 to 12 and 16 to 21.
const std::vector<std::string> kLine = {"call 대화", "markup 대사창나타남", "text", "markup =", "markup 클릭",
                                        "markup 대사창사라짐"};
// 열기.hbx and 스킵.hbx each hold their own copy of this macro, and both copies must keep the same
// steps.
const std::vector<std::string> kSkipEnd = {"label 빨리감기종료", "call 효과음", "call 빨리감기중단", "call 삭제",
                                           "call 이미지", "set $skipping"};

std::vector<MacroShape> shapes() {
    std::vector<MacroShape> s = {
        {"매크로 모음.hbx", "토크",
         join({{"if", "call 대사지우기", "call 삭제", "call 대기", "call 이미지", "call 대기"}, kLine,
               {"set 토크이전타입", "goto %if_end_7", "label %else_7_0"}, kLine, {"label %if_end_7"}}),
         {{"%else_7_0", 16}, {"%if_end_7", 23}}},
        {"매크로 모음.hbx", "", join({repeat("call 대사창수정", 8), {"set 토크이전타입"}}), {}},
        {"메인.hbx", "이미지수정", {"handler HBX_IMAGEedit"}, {}},
        {"커서.hbx", "cursormac",
         {"if", "call 이미지", "call 애니메이션", "call 대기", "call 삭제", "set cursorfun", "goto %if_end_3",
          "label %else_3_0", "if", "call 스크립트", "goto %if_end_3", "label %else_3_1", "set cursorfun",
          "label %if_end_3"},
         {{"%else_3_0", 9}, {"%else_3_1", 13}, {"%if_end_3", 15}}},
        {"커서.hbx", "quicksavegesture",
         {"if", "call 이미지", "call 대기", "call 삭제", "call 저장", "label %else_20_0"}, {{"%else_20_0", 7}}},
        {"커서.hbx", "", {"call 키입력", "call 터치제스처"}, {}},
        {"열기.hbx", "", {"if", "call 이미지수정", "goto %if_end_1", "label %else_1_0", "call 이미지", "label %if_end_1"},
         {{"%else_1_0", 5}, {"%if_end_1", 7}}},
        {"열기.hbx", "빨리감기종료", kSkipEnd, {{"빨리감기종료", 2}}},
        {"스킵.hbx", "빨리감기종료", kSkipEnd, {{"빨리감기종료", 2}}},
        {"스킵.hbx", "", {"set $skipping", "call 삭제", "call 이미지수정", "call 빨리감기시작"}, {}},
        {"종료.hbx", "", {"call 이전터치막기", "call 이미지수정", "call 이미지수정", "call 이미지수정"}, {}},
        {"종료.hbx", "gameendno", join({{"label gameendno", "call 효과음"}, repeat("call 삭제", 4)}), {{"gameendno", 2}}},
        {"종료.hbx", "gameendyes", {"label gameendyes", "call 효과음", "call 게임종료"}, {{"gameendyes", 2}}},
        {"용법.hbx", "", {"call 삭제", "call 이미지"}, {}},
        {"공지.hbx", "", {"call 삭제", "call 이미지"}, {}},
        {"제작.hbx", "", {"call 이미지"}, {}},
        {"용법.hbx", "closeproducer", {"label closeproducer", "call 효과음", "call 삭제", "call 이미지"}, {{"closeproducer", 2}}},
        {"공지.hbx", "closeproducer", {"label closeproducer", "call 효과음", "call 삭제", "call 이미지"}, {{"closeproducer", 2}}},
        {"제작.hbx", "closeproducer", {"label closeproducer", "call 효과음", "call 삭제"}, {{"closeproducer", 2}}},
        {"블웹.hbx", "", repeat("call 이미지", 6), {}},
        {"트웹.hbx", "", repeat("call 이미지", 6), {}},
        {"엔딩.hbx", "", {"call 비디오", "call 배경음", "call 대기"}, {}},
        {"엔딩2.hbx", "", {"call 비디오", "call 배경음", "call 대기"}, {}},
    };
    // The first letter picks the module: "blogclose" belongs to 블웹.hbx, "twitterclose" to 트웹.hbx.
    // The six deletions match the six pictures that either module's body puts up.
    for (const char* close : {"blogclose", "twitterclose"})
        s.push_back({close[0] == 'b' ? "블웹.hbx" : "트웹.hbx", close,
                     join({{"label " + std::string(close), "call 효과음"}, repeat("call 삭제", 6)}), {{close, 2}}});
    // A link runs the same steps as its popup's close macro and only then opens the browser, so
    // the popup's deletions come first.
    for (const char* link : {"blogoff", "blog1", "blog2", "twitteroff", "twitter1", "twitter2"})
        s.push_back({link[0] == 'b' ? "블웹.hbx" : "트웹.hbx", link,
                     join({{"label " + std::string(link), "call 효과음"}, repeat("call 삭제", 6), {"call 브라우저"}}),
                     {{link, 2}}});
    // These macros start with a label of their own name. It is instruction 1, so it resolves to 2,
    // the sound effect.
    for (const char* m : {"open", "blog", "twitter", "CG", "조작법", "제작진"})
        s.push_back({"메인.hbx", m, {"label " + std::string(m), "call 효과음", "call 스크립트"}, {{m, 2}}});
    for (const char* m : {"play", "cafe"})
        s.push_back({"메인.hbx", m, {"label " + std::string(m), "call 효과음", "call 브라우저"}, {{m, 2}}});
    return s;
}

TEST(ScreenModules, EveryInstructionStandsWhereSavesExpectIt) {
    for (const MacroShape& want : shapes()) {
        // An empty macro name stands for the body, so its first character tells which of the two
        // the trace should show.
        SCOPED_TRACE(std::string(want.module) + " " + (*want.macro ? want.macro : "(body)"));
        auto m = loadScreen(want.module);
        ASSERT_TRUE(m);
        const vm::MacroCode* code = macroOf(*m, want.macro);
        ASSERT_TRUE(code);
        std::vector<std::string> got;
        for (const auto& ins : code->code) got.push_back(shape(ins));
        // Whole vectors are compared because one inserted instruction shifts the number of
        // everything after it, and a saved position is such a number.
        EXPECT_EQ(got, want.instructions);
        for (const auto& [label, index] : want.labels) {
            // The lookup gives a null pointer for an unknown label, so it is asserted before it is
            // read.
            const int* at = vm::findLabel(*code->labels, label);
            ASSERT_TRUE(at) << label;
            EXPECT_EQ(*at, index) << label;
        }
    }
}

TEST(ScreenModules, EachModuleHoldsItsOwnMacrosAndNoOthers) {
    // The names are listed in the order of the module's macro list, which the comparison below
    // also checks.
    const std::map<std::string, std::vector<std::string>> macros = {
        {"매크로 모음.hbx", {"토크"}},
        {"메인.hbx", {"이미지수정", "open", "play", "blog", "cafe", "twitter", "CG", "조작법", "제작진"}},
        {"커서.hbx", {"cursormac", "quicksavegesture"}},
        {"열기.hbx", {"빨리감기종료"}},
        {"스킵.hbx", {"빨리감기종료"}},
        {"종료.hbx", {"gameendno", "gameendyes"}},
        {"용법.hbx", {"closeproducer"}},
        {"제작.hbx", {"closeproducer"}},
        {"공지.hbx", {"closeproducer"}},
        {"블웹.hbx", {"blogclose", "blogoff", "blog1", "blog2"}},
        {"트웹.hbx", {"twitterclose", "twitteroff", "twitter1", "twitter2"}},
        {"엔딩.hbx", {}},
        {"엔딩2.hbx", {}},
        {"일반.hbx", {}},
    };
    for (const std::string& name : kScreens) {
        SCOPED_TRACE(name);
        auto m = loadScreen(name);
        ASSERT_TRUE(m);
        std::vector<std::string> got;
        for (const auto& macro : m->macros) got.push_back(macro->name);
        // A screen in kScreens without a row here makes at() throw, which fails the test, so a new
        // screen needs its row.
        EXPECT_EQ(got, macros.at(name));
        EXPECT_TRUE(m->library.empty());
        // This works in both directions: 매크로 모음.hbx must hold animations, and no other screen may.
        EXPECT_EQ(m->animations.empty(), name != "매크로 모음.hbx");
    }
    auto empty = loadScreen("일반.hbx");
    ASSERT_TRUE(empty);
    // Either form counts as empty: no body at all, or a body without instructions.
    EXPECT_TRUE(!empty->body || empty->body->code.empty());
}

// The title's body: 103 instructions, its two labels, the two parking points and the order of the
// steps before anything is shown.
TEST(ScreenModules, TheTitleBodyKeepsItsStepsInOrder) {
    auto m = loadScreen("메인.hbx");
    ASSERT_TRUE(m && m->body);
    const auto& code = m->body->code;
    // The lookups below index up to instruction 103 without a check of their own, so a wrong count
    // must stop the test here.
    ASSERT_EQ(code.size(), 103u);
    // The label lies between the stop at 70 and this number, so a jump to 게임시작 resumes just past
    // that stop.
    EXPECT_EQ(*vm::findLabel(*m->body->labels, "게임시작"), 72);
    // This is the last instruction, the call that runs 로드.hbx. It follows the stop at 101, so
    // running straight on does not reach it; a jump to the label does.
    EXPECT_EQ(*vm::findLabel(*m->body->labels, "메인에서불러오기"), 103);
    const std::map<int, std::string> at = {
        {14, "set $firststart"}, {16, "set $main"},        {17, "call 스크립트"},  {18, "call 스크립트"},
        {19, "call 스크립트"},   {22, "call 대기"},        {41, "call 배경음"},    {54, "call 이미지"},
        {55, "call 애니메이션"}, {70, "call 멈춤"},        {78, "call 이전터치막기"}, {99, "call 삭제"},
        {100, "call 스크립트"},  {101, "call 멈춤"},       {103, "call 스크립트"},
    };
    // The table counts from 1 and the vector from 0: entry 14 reads code[13].
    for (const auto& [index, want] : at) EXPECT_EQ(shape(code[index - 1]), want) << "instruction " << index;
    const std::vector<std::pair<int, std::string>> scenes = {
        {17, "KovaLib.hbc"}, {18, "매크로 모음.hbx"}, {19, "커서.hbx"}, {100, "시나리오.hbx"}, {103, "로드.hbx"}};
    // The call is the last action in the instruction's "pre" list, and its arguments are read from
    // there.
    for (const auto& [index, file] : scenes)
        EXPECT_EQ(constantArgument(code[index - 1].pre.back(), "파일명"), file) << "instruction " << index;
    // code[16] is instruction 17, the call for KovaLib.hbc, which must be made with 실행 set to
    // "아니오".
    EXPECT_EQ(constantArgument(code[16].pre.back(), "실행"), "아니오");
    // Between the library and the first picture nothing is drawn: 20 is the first image.
    for (int i = 0; i < 19; ++i) EXPECT_NE(shape(code[i]), "call 이미지") << i + 1;
    // code[19] is instruction 20, the first one past the range of the loop above.
    EXPECT_EQ(constantArgument(code[19].pre.back(), "아이디"), "mainbg-1");
}

// "#lc:N" on a body line names that line's instruction, so a run can start at a source line.
TEST(ScreenModules, TheBodyMarkersNameTheirInstructions) {
    // The marker has to end the line, with only white space allowed after it. In "#lc:12 | ln:30"
    // the captured part is 12.
    const std::regex marker("#lc:([0-9]+) \\| ln:[0-9]+\\s*$");
    for (const std::string& name : kScreens) {
        SCOPED_TRACE(name);
        auto m = loadScreen(name);
        ASSERT_TRUE(m);
        if (!m->body) continue;
        std::vector<std::string> lines;
        std::istringstream in(readFile(screenFile(name)));
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        for (size_t i = 0; i < m->body->code.size(); ++i) {
            const int line = m->body->code[i].line;
            // Source lines count from 1 and the vector from 0, so a line of 0 would index before
            // its start.
            ASSERT_GE(line, 1);
            std::smatch match;
            ASSERT_TRUE(std::regex_search(lines[line - 1], match, marker)) << lines[line - 1];
            // The third body instruction needs "#lc:3" on its source line. A line carries one
            // number at its end, so two body instructions cannot share a line.
            EXPECT_EQ(std::stoi(match[1]), static_cast<int>(i + 1)) << lines[line - 1];
        }
        // The numbers belong to the body alone. A marker on a macro's line would make the same
        // number name two instructions.
        for (const auto& macro : m->macros)
            for (const auto& ins : macro->code)
                EXPECT_EQ(lines[ins.line - 1].find("#lc:"), std::string::npos) << "macro " << macro->name;
    }
}

}  // namespace
