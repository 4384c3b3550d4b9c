// The slot screens, the backlog screen, the gallery and the scenes they call, read by the real
// parser: which macros each module registers, and every step of every list in its order, since
// saves name instructions by position.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "GameModules.h"

namespace {

using gametest::parseScene;
using gametest::stepsOf;

// Splits a joined list at each '|' and strips the spaces around each piece, so "if | goto down"
// gives {"if", "goto down"}. An empty string gives no pieces at all, because the first getline
// already fails.
std::vector<std::string> steps(const std::string& joined) {
    std::vector<std::string> out;
    std::stringstream in(joined);
    std::string part;
    while (std::getline(in, part, '|')) {
        auto b = part.find_first_not_of(' ');
        auto e = part.find_last_not_of(' ');
        // A blank piece is kept as an empty string instead of being dropped, so a stray bar in an
        // expected list shows up as a mismatch at its own position. For " if " b is 1 and e is 2,
        // which cuts out 2 characters.
        out.push_back(b == std::string::npos ? std::string() : part.substr(b, e - b + 1));
    }
    return out;
}

// Puts the bar between copies only: repeat("삭제", 2) gives "삭제 | 삭제", ready to be joined to other
// steps with " | " on either side. With n at 0 the result is empty.
std::string repeat(const std::string& step, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += (i ? " | " : "") + step;
    return s;
}

// CHECK is a placeholder that kLists replaces with each module's own label name. The number in a
// %if_end or %else label is the 1-based position of its "if": here nine steps, the CHECK label and
// 저장체크 come first, so the "if" is step 12. Adding a step before an "if" therefore means
// renumbering its labels as well.
const std::string kSlotBody =
    "set $pagefun | 이전터치막기 | 터치제스처 | 이미지수정 | 이미지수정 | 대기 | 이미지수정 | 이미지수정 | 이미지수정 | "
    "label CHECK | 저장체크 | if | 텍스트 | 텍스트 | 삭제 | 이미지수정 | goto %if_end_12 | label %else_12_0 | 삭제 | "
    "이미지수정 | 텍스트 | 텍스트 | label %if_end_12";
// The second "if", step 5, has no labels of its own; both branches meet at %if_end_1.
const std::string kGestures =
    "if | goto down | goto %if_end_1 | label %else_1_0 | if | goto up | label %if_end_1";
// Holds no "if" and no label, so it can be spliced in at any position unchanged. Its length still
// counts: in 저장's "up" it fills steps 4 to 9, which puts the later "if" at 13 and names
// %else_13_0.
const std::string kWarning = "이전터치막기 | 이미지수정 | 애니메이션 | 대기 | 삭제 | 삭제";
const std::string kClose = "label close | 효과음 | " + repeat("삭제", 9) + " | 터치제스처해제";
// %else_3_0 is the last step, so that branch has no steps of its own.
const std::string kLoadSlot =
    "label saveslot | 저장체크 | if | 터치제스처해제 | 효과음 | 대사지우기 | set $main | 필터 | 불러오기 | label %else_3_0";
const std::string kEaster =
    "label easterstart | 터치제스처해제 | 효과음 | 대사지우기 | set $main | 배경음끄기 | 필터 | 대기 | 필터삭제 | 대기 | "
    "화면초기화 | 스크립트";
// Five steps without a label: steps 4 to 8 of "up" in 로드.hbx, but 5 to 9 in 로드2.hbx, where a
// second "if" stands before them.
const std::string kHiddenSlot = "set $pagefun | 텍스트 | 텍스트 | 삭제 | 이미지수정";

// Replaces each occurrence and resumes the search behind the inserted text, so a replacement that
// contains the search text is not replaced again. The search text must not be empty, since it
// would match at each position and the loop would not end.
std::string replaced(std::string s, const std::string& from, const std::string& to) {
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
    return s;
}

struct ListCase {
    const char* module;
    const char* list;  // a macro's name, or "" for the body
    // Joined with '|' in the form steps() splits; empty means the list must exist but hold no
    // steps, as for 백로그매크로.
    std::string steps;
};

// Leaves out the opening label, because the three galpan macros differ only in that name.
const std::string kEnlarge =
    "효과음 | 삭제 | 삭제 | 애니메이션 | 애니메이션 | 이전터치막기 | 대기 | 삭제 | 이미지";
const std::string kReplay = "효과음 | 배경음끄기 | " + repeat("삭제", 13) + " | set $main | 스크립트";

// Built during static initialisation from the strings above, which run in order of definition, so
// those constants must stay above this table.
const std::vector<ListCase> kLists = {
    {"저장.hbx", "", replaced(kSlotBody, "CHECK", "저장체크하기")},
    {"저장.hbx", "saveges", kGestures},
    {"저장.hbx", "up",
     "label up | 효과음 | if | " + kWarning +
         " | goto %if_end_3 | label %else_3_0 | set $pagefun | if | set $pagefun | label %else_13_0 | goto 저장체크하기 | "
         "label %if_end_3"},
    {"저장.hbx", "down", "label down | 효과음 | set $pagefun | if | set $pagefun | label %else_4_0 | goto 저장체크하기"},
    {"저장.hbx", "saveslot",
     "label saveslot | 효과음 | " + repeat("삭제", 9) +
         " | 터치제스처해제 | 스크린샷 | 이미지수정 | 애니메이션 | 대기 | 삭제 | 저장 | set 저장체크.데이트 | 저장체크 | if | "
         "텍스트 | 대기 | 삭제 | label %else_21_0"},
    {"저장.hbx", "close", kClose},

    {"로드.hbx", "", replaced(kSlotBody, "CHECK", "로드체크하기")},
    {"로드.hbx", "saveges", kGestures},
    {"로드.hbx", "up",
     "label up | 효과음 | if | " + kHiddenSlot + " | goto %if_end_3 | label %else_3_0 | if | " + kWarning +
         " | goto %if_end_3 | label %else_11_0 | set $pagefun | goto 로드체크하기 | label %if_end_3"},
    {"로드.hbx", "down", "label down | 효과음 | set $pagefun | goto 로드체크하기"},
    {"로드.hbx", "saveslot", kLoadSlot},
    {"로드.hbx", "close", kClose},
    {"로드.hbx", "easterstart", kEaster},

    {"로드2.hbx", "", replaced(kSlotBody, "CHECK", "로드체크하기")},
    {"로드2.hbx", "saveges", kGestures},
    {"로드2.hbx", "up",
     "label up | 효과음 | if | if | " + kHiddenSlot + " | goto %if_end_4 | label %else_4_0 | " + kWarning +
         " | label %if_end_4 | goto %if_end_3 | label %else_3_0 | if | " + kWarning +
         " | goto %if_end_21 | label %else_21_0 | set $pagefun | goto 로드체크하기 | label %if_end_21 | label %if_end_3"},
    {"로드2.hbx", "down", "label down | 효과음 | set $pagefun | goto 로드체크하기"},
    {"로드2.hbx", "saveslot", kLoadSlot},
    {"로드2.hbx", "close", kClose},
    {"로드2.hbx", "easterstart", kEaster},

    {"로그.hbx", "", "이전터치막기 | 이미지수정 | 이미지수정 | 백로그설정 | 백로그 | 키입력"},
    {"로그.hbx", "백로그닫기", "label 백로그닫기 | 효과음 | 삭제 | 삭제 | 삭제 | 백로그숨김 | 키입력해제"},
    {"로그.hbx", "백로그매크로", ""},

    {"씨지예시.hbx", "", "이전터치막기 | 이미지 | 이미지 | 이미지 | 이미지"},
    {"씨지예시.hbx", "galclose", "label galclose | 효과음 | 삭제 | 삭제 | 삭제 | 삭제 | 삭제"},
    {"씨지예시.hbx", "galcg", "label galcg | 효과음 | 스크립트"},
    {"씨지예시.hbx", "galscene", "label galscene | 효과음 | 스크립트"},

    {"씨지.hbx", "", "이미지 | 애니메이션 | 대기 | 이전터치막기 | 이미지 | 이미지 | 이미지 | 이미지 | 이미지"},
    {"씨지.hbx", "galpan1", "label galpan1 | " + kEnlarge},
    {"씨지.hbx", "galpan2", "label galpan2 | " + kEnlarge},
    {"씨지.hbx", "galpan3", "label galpan3 | " + kEnlarge},
    {"씨지.hbx", "galpan_close", "label galpan_close | 효과음 | 삭제 | 삭제 | 삭제 | 이미지 | 이미지 | 이미지"},
    {"씨지.hbx", "galclose1", "label galclose1 | 효과음 | " + repeat("삭제", 5) + " | 이미지 | 삭제"},
    {"씨지.hbx", "galclose2", "label galclose2 | 효과음 | " + repeat("삭제", 11)},

    {"장면.hbx", "", "이미지 | 애니메이션 | 대기 | 이전터치막기 | 이미지 | 이미지 | 텍스트 | 이미지 | 텍스트 | 이미지"},
    {"장면.hbx", "galpan1", "label galpan1 | " + kReplay},
    {"장면.hbx", "galpan2", "label galpan2 | " + kReplay},
    {"장면.hbx", "galclose1", "label galclose1 | 효과음 | " + repeat("삭제", 6) + " | 이미지 | 삭제"},
    {"장면.hbx", "galclose2", "label galclose2 | 효과음 | " + repeat("삭제", 12)},

    {"scene/chapter1.hbx", "", "화면초기화 | 스크립트 | 스크립트"},
    {"scene/credit.hbx", "", "화면초기화 | 비디오 | 배경음 | 대기 | 클릭대기 | 삭제 | 배경음끄기 | 스크립트"},
    {"scene/easteregg.hbx", "", "화면초기화 | 이미지 | 텍스트"},
    {"scene/easteregg.hbx", "easteregg_end", "label easteregg_end | 삭제 | 스크립트"},
};

TEST(SlotScreenModules, EveryListHasItsStepsInTheirOrder) {
    for (const auto& c : kLists) {
        SCOPED_TRACE(std::string(c.module) + " " + (*c.list ? c.list : "body"));
        auto parsed = parseScene(c.module);
        // The error text is read only when the check fails, so std::get does not throw on a parsed
        // module. A failed ASSERT leaves the whole test, and the remaining cases do not run.
        ASSERT_TRUE(std::holds_alternative<vm::Module>(parsed)) << std::get<std::string>(parsed);
        const auto& mod = std::get<vm::Module>(parsed);
        // An empty list name selects the body; otherwise the macro is looked up by name.
        const vm::MacroCode* code = *c.list ? mod.macro(c.list) : mod.body.get();
        ASSERT_NE(code, nullptr);
        EXPECT_EQ(stepsOf(*code), c.steps.empty() ? std::vector<std::string>{} : steps(c.steps));
    }
}

struct ModuleCase {
    const char* module;
    std::vector<std::string> macros;  // in source order
};
// Also drives the body marker test below, so a module added here gets both checks.
const std::vector<ModuleCase> kModules = {
    {"저장.hbx", {"saveges", "up", "down", "saveslot", "close"}},
    {"로드.hbx", {"saveges", "up", "down", "saveslot", "close", "easterstart"}},
    {"로드2.hbx", {"saveges", "up", "down", "saveslot", "close", "easterstart"}},
    {"로그.hbx", {"백로그닫기", "백로그매크로"}},
    {"씨지예시.hbx", {"galclose", "galcg", "galscene"}},
    {"씨지.hbx", {"galpan1", "galpan2", "galpan3", "galpan_close", "galclose1", "galclose2"}},
    {"장면.hbx", {"galpan1", "galpan2", "galclose1", "galclose2"}},
    {"scene/chapter1.hbx", {}},
    {"scene/credit.hbx", {}},
    {"scene/easteregg.hbx", {"easteregg_end"}},
};

TEST(SlotScreenModules, RegisterTheSharedNamesAndNothingElse) {
    for (const auto& c : kModules) {
        SCOPED_TRACE(c.module);
        auto parsed = parseScene(c.module);
        ASSERT_TRUE(std::holds_alternative<vm::Module>(parsed)) << std::get<std::string>(parsed);
        std::vector<std::string> names;
        for (const auto& m : std::get<vm::Module>(parsed).macros) names.push_back(m->name);
        // Compares whole vectors, so a macro that is extra, missing, doubled or out of order
        // fails.
        EXPECT_EQ(names, c.macros);
        EXPECT_TRUE(std::get<vm::Module>(parsed).library.empty());
    }
}

// A label that a tap or a jump from another module reaches stands where the screens expect it.
TEST(SlotScreenModules, SharedLabelsStandWhereTheJumpsLand) {
    struct LabelCase {
        const char* module;
        const char* list;
        const char* label;
        int index;  // 1-based index the label table gives: the instruction after the marker
    };
    // In the slot bodies the marker is step 10, so the table gives 11, the 저장체크 after it. The
    // macros listed open with their label as step 1, hence 2.
    const LabelCase cases[] = {
        {"저장.hbx", "", "저장체크하기", 11},  {"로드.hbx", "", "로드체크하기", 11}, {"로드2.hbx", "", "로드체크하기", 11},
        {"저장.hbx", "up", "up", 2},           {"로드.hbx", "down", "down", 2},     {"로드2.hbx", "saveslot", "saveslot", 2},
        {"로드.hbx", "easterstart", "easterstart", 2}, {"로그.hbx", "백로그닫기", "백로그닫기", 2},
        {"씨지.hbx", "galpan_close", "galpan_close", 2}, {"장면.hbx", "galclose2", "galclose2", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.label);
        auto parsed = parseScene(c.module);
        ASSERT_TRUE(std::holds_alternative<vm::Module>(parsed));
        const auto& mod = std::get<vm::Module>(parsed);
        const vm::MacroCode* code = *c.list ? mod.macro(c.list) : mod.body.get();
        ASSERT_NE(code, nullptr);
        const int* at = vm::findLabel(*code->labels, c.label);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(*at, c.index);
    }
}

// Body lines carry "#lc:N", N counting the body's instructions from 1 without a gap.
TEST(SlotScreenModules, BodyMarkersCountTheBodyInstructions) {
    for (const auto& c : kModules) {
        SCOPED_TRACE(c.module);
        auto rel = gametest::sceneFile(c.module);
        ASSERT_TRUE(rel);
        auto text = gametest::readText(gametest::gameDir() / std::filesystem::u8path(*rel));
        ASSERT_TRUE(text);
        std::vector<int> marks;
        bool inBody = false;
        std::stringstream lines(*text);
        std::string line;
        // Anchored at the end of the line, so marker-like text earlier in a line does not count;
        // \s* lets a trailing carriage return pass.
        static const std::regex mark("#lc:(\\d+) \\| ln:\\d+\\s*$");
        while (std::getline(lines, line)) {
            if (line == "body") inBody = true;
            else if (line == "end") inBody = false;
            else if (inBody) {
                std::smatch m;
                // Any line inside the body without a marker fails here, a blank one included.
                ASSERT_TRUE(std::regex_search(line, m, mark)) << line;
                marks.push_back(std::stoi(m[1]));
            }
        }
        auto parsed = parseScene(c.module);
        ASSERT_TRUE(std::holds_alternative<vm::Module>(parsed));
        const auto& body = *std::get<vm::Module>(parsed).body;
        // The loop below sees only the markers found, so the sizes must agree first: 1, 2, 3
        // against four instructions would otherwise pass.
        ASSERT_EQ(marks.size(), body.code.size());
        for (size_t i = 0; i < marks.size(); ++i) EXPECT_EQ(marks[i], static_cast<int>(i) + 1);
    }
}

}  // namespace
