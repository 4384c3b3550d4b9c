// The drawer menu's module as the player reads it: its instruction positions and label table are part
// of the save format, and every picture it names must be made by the placeholder maker.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "GameModules.h"

namespace {

// Parses the drawer scene once for the suite and checks the resulting module against fixed
// expectations: the length and labels of its body, the order of its macros, and the commands and
// constants at chosen instructions. The tests share that one parsed module and only read it, so
// none depends on another having run. Two static helpers reduce an instruction to plain strings
// for comparison. The last test works on the raw text of the scene and the media list instead.
class DrawerModule : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto parsed = gametest::parseScene("서랍.hbx");
        // FAIL returns from this function, so after a parse error module_ stays null and the
        // teardown's delete does nothing.
        if (auto* err = std::get_if<std::string>(&parsed)) FAIL() << *err;
        module_ = new vm::Module(std::get<vm::Module>(std::move(parsed)));
    }
    static void TearDownTestSuite() { delete module_; }
    static const vm::Module& module() { return *module_; }
    static const std::vector<vm::Instruction>& body() { return module_->body->code; }

    // The command an instruction calls (its last argument action), or "" for other kinds.
    static std::string command(const vm::Instruction& ins) {
        // The last entry of pre is the command entered, so an instruction with several entries is
        // judged by that one alone.
        return ins.kind == vm::kCall && !ins.pre.empty() ? ins.pre.back().macro.str() : "";
    }
    // A constant argument of the instruction's call, as text.
    static std::string argument(const vm::Instruction& ins, const std::string& name) {
        // The three bracketed results keep their causes apart in a failed comparison: no call at
        // all, a computed value, or an argument that was not given.
        if (ins.pre.empty()) return "<no call>";
        for (const auto& a : ins.pre.back().arguments)
            if (a.name == name) return a.value.op == vm::Expr::Op::Const ? a.value.constant.toText() : "<expr>";
        return "<absent>";
    }

private:
    static inline vm::Module* module_ = nullptr;
};

TEST_F(DrawerModule, BodyHasItsInstructionCountAndLabelTable) {
    ASSERT_EQ(body().size(), 193u);
    // Positions count from 1 and name the instruction where execution goes on: %else_19_0 is 67,
    // where the opening test finds the picture barimage/icon1_.png.
    const vm::LabelTable expected = {
        {"%else_19_0", 67},  {"%if_end_19", 77}, {"%else_28_0", 103}, {"%else_28_1", 113}, {"%else_28_2", 123},
        {"%else_28_3", 133}, {"%else_28_4", 143}, {"%if_end_28", 151}, {"%else_29_0", 156}, {"%if_end_29", 158},
        {"%else_30_0", 165}, {"%else_30_1", 172}, {"%else_30_2", 179}, {"%else_30_3", 186}, {"%if_end_30", 191},
    };
    EXPECT_EQ(*module().body->labels, expected);
}

TEST_F(DrawerModule, MacrosComeInTheirOrderAndTouchMacrosBeginWithTheirOwnLabel) {
    const std::vector<std::string> order = {
        "texttimer", "checkfun", "guiclosetimer", "share1", "share2", "share3", "share4", "guiclosebook",
        "rettouchback", "quicksave", "quickload", "backlog", "skipmode", "windowset1", "windowset2", "windowset3",
        "windowset4", "msg1", "msg2", "msg3", "msg4", "msg5", "gameend", "save", "load", "automode", "drawerclose",
        "closedrawer"};
    std::vector<std::string> names;
    for (const auto& m : module().macros) names.push_back(m->name);
    ASSERT_EQ(names, order);
    // These four are exempt from the rule below that a macro's first instruction is a label
    // bearing its own name.
    const std::set<std::string> timerMacros = {"texttimer", "checkfun", "guiclosetimer", "closedrawer"};
    for (const auto& m : module().macros) {
        if (timerMacros.count(m->name)) continue;
        SCOPED_TRACE(m->name);
        ASSERT_FALSE(m->code.empty());
        EXPECT_EQ(m->code[0].kind, vm::kLabel);
        ASSERT_FALSE(m->labels->empty());
        // The label is instruction 1 and its entry says 2, the instruction after it.
        EXPECT_EQ(m->labels->front(), (std::pair<std::string, int>{m->name, 2}));
    }
}

TEST_F(DrawerModule, TheOpeningCallsItsCommandsWhereTheyStand) {
    struct Case {
        int at;
        std::string command, argument, value;
    };
    // Rows are picked from both arms of a choice: 153 sets switchon.png under the conditional at
    // 152, and 156, the target of %else_29_0, sets switchoff.png.
    const std::vector<Case> cases = {
        {3, "이미지로딩", "파일명", "ui/close.png"},
        {45, "이미지로딩", "파일명", "barimage/share4.png"},
        {47, "삭제", "아이디", "open"},
        {48, "타이머", "아이디", "texttimer"},
        {49, "이전터치막기", "아이디", "drawerblock"},
        {50, "이미지수정", "아이디", "sidebar1"},
        {51, "이미지수정", "위치", "1600,360"},
        {53, "애니메이션", "위치", "913,360"},
        {54, "대기", "시간", "0.4"},
        {56, "이미지수정", "파일명", "barimage/icon1.png"},
        {64, "이미지수정", "북마크이동", "guiclosebook"},
        {67, "이미지수정", "파일명", "barimage/icon1_.png"},
        {75, "이미지수정", "투명도", "30"},
        {77, "이미지수정", "아이디", "load"},
        {84, "애니메이션", "아이디", "close"},
        {85, "타이머", "아이디", "guiclosetimer"},
        {86, "이미지수정", "아이디", "share1"},
        {90, "슬라이더", "아이디", "automode"},
        {92, "슬라이더", "아이디", "SEvoice"},
        {94, "이미지수정", "파일명", "barimage/number/1s.png"},
        {145, "이미지수정", "파일명", "barimage/number/3s.png"},
        {151, "타이머", "아이디", "checkfun"},
        {153, "이미지수정", "파일명", "barimage/switchon.png"},
        {156, "이미지수정", "파일명", "barimage/switchoff.png"},
        {159, "이미지수정", "색상", "170,170,170"},
        {186, "이미지수정", "색상", "170,170,170"},
        {191, "애니메이션", "위치", "220,350"},
        {192, "대기", "시간", "1.5"},
        {193, "애니메이션", "위치", "220,370"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("instruction " + std::to_string(c.at));
        // Instruction numbers start at 1 and the vector at 0, so row 193 reads index 192, the last
        // of the body's 193 instructions.
        const auto& ins = body()[static_cast<size_t>(c.at - 1)];
        EXPECT_EQ(command(ins), c.command);
        EXPECT_EQ(argument(ins, c.argument), c.value);
    }
    // Statements and conditionals call no command, so their kind is checked instead. Instruction
    // 103 is also the target of %else_28_0: a failed test at 93 leads straight to another.
    for (int at : {1, 2, 46}) EXPECT_EQ(body()[static_cast<size_t>(at - 1)].kind, vm::kStatement) << at;
    for (int at : {55, 93, 103, 152, 158}) EXPECT_EQ(body()[static_cast<size_t>(at - 1)].kind, vm::kConditional) << at;
}

TEST_F(DrawerModule, EveryClosingMacroRunsTheCloseSequenceAfterItsSound) {
    for (const std::string name : {"drawerclose", "save", "load", "backlog", "skipmode", "quicksave"}) {
        SCOPED_TRACE(name);
        const vm::MacroCode* m = module().macro(name);
        ASSERT_NE(m, nullptr);
        // Guards the reads of indexes 1 and 2; index 0 is the macro's own label.
        ASSERT_GE(m->code.size(), 3u);
        EXPECT_EQ(command(m->code[1]), "효과음");
        EXPECT_EQ(command(m->code[2]), "closedrawer");
    }
}

TEST_F(DrawerModule, EveryPictureItNamesIsInTheMediaList) {
    std::set<std::string> listed;
    std::string list = gametest::readText(gametest::gameDir() / "media.list").value_or("");
    // The capture leaves out the image/ prefix, since the scene names pictures without it:
    // image/ui/close.png is listed as ui/close.png. The re delimiter is needed because the pattern
    // itself contains a parenthesis followed by a quote.
    std::regex entry(R"re(^"?image/([^"\s]+)"?\s)re", std::regex::multiline);
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
        listed.insert((*it)[1]);
    std::string text = gametest::readText(gametest::gameDir() / "drawer" / "서랍.hbx").value_or("");
    std::regex picture(R"re("([^"]+\.png)")re");
    int named = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), picture); it != std::sregex_iterator(); ++it) {
        std::string p = (*it)[1];
        ++named;
        // EXPECT rather than ASSERT, so one run reports every missing picture.
        EXPECT_TRUE(listed.count(p)) << p;
    }
    // Without this an unreadable scene, taken as empty text, would pass with nothing compared. The
    // count includes repeats of the same picture.
    EXPECT_GT(named, 40);
}

}  // namespace
