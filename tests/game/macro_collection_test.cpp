// The macro collection: the eight talk configurations with their twelve values, the sentinel, the
// talk macro's commands and the four fade animations.
#include <nlohmann/json.hpp>

#include "ScreenModules.h"

namespace {

using namespace screentest;

// Keeps the order of the arguments, so comparing the result checks their sequence as well as their
// names.
std::vector<std::string> argumentNames(const vm::Action& a) {
    std::vector<std::string> names;
    for (const auto& arg : a.arguments) names.push_back(arg.name);
    return names;
}

TEST(MacroCollection, TheBodyWritesEightConfigurationsAlikeAndTheSentinel) {
    auto m = loadScreen("매크로 모음.hbx");
    ASSERT_TRUE(m && m->body);
    const auto& code = m->body->code;
    // Stops here on any other count, because the loop and the sentinel check below index the code
    // directly.
    ASSERT_EQ(code.size(), 9u);
    const std::vector<std::string> ids = {"혼잣말", "주인공말함", "내 독백", "다은", "***", "소녀", "점원", "해솔"};
    // The eight values shared by all configurations. With the id and the three arguments checked
    // by type below, they make up the twelve.
    const std::map<std::string, std::string> fixed = {
        {"커서이미지", "cursor/txtcursor.png"}, {"이미지", "textbox/textboxfake.png"}, {"여백", "230,76"},
        {"위치", "-20,755"},  {"영역", "1050,25"}, {"폰트색상", "255,255,255,255"}, {"폰트", "IropkeBatangM"},
        {"색상", "255,255,255,255"},
    };
    for (size_t i = 0; i < ids.size(); ++i) {
        SCOPED_TRACE(ids[i]);
        // The command is the last action carried by its instruction, and instruction i configures
        // the id at place i, so the order of the ids matters too.
        const vm::Action& a = code[i].pre.back();
        EXPECT_EQ(a.macro, "대사창수정");
        EXPECT_EQ(argumentNames(a), (std::vector<std::string>{"아이디", "행간", "커서이미지", "이미지", "여백", "위치", "영역",
                                                               "폰트크기", "폰트색상", "폰트", "색상", "시간"}));
        EXPECT_EQ(constantArgument(a, "아이디"), ids[i]);
        for (const auto& [name, value] : fixed) EXPECT_EQ(constantArgument(a, name), value) << name;
        for (const auto& arg : a.arguments) {
            if (arg.name == "행간") {
                // The line spacing and the font size are compared as numbers, not as texts.
                EXPECT_EQ(arg.value.constant, vm::Value(3.0));
            }
            if (arg.name == "폰트크기") {
                EXPECT_EQ(arg.value.constant, vm::Value(25.0));
            }
            if (arg.name == "시간") {
                // The time is a reference to $text and not a fixed number, so it takes the
                // variable's value when the body runs.
                EXPECT_EQ(arg.value.op, vm::Expr::Op::Var);
                EXPECT_EQ(arg.value.name, "$text");
            }
        }
    }
    EXPECT_EQ(code[8].name, "토크이전타입");
    // This text equals none of the eight ids, so the stored previous type matches no configuration
    // before the first talk.
    EXPECT_EQ(code[8].expr.constant, vm::Value("시작이니틀려야지치리치리뱅뱅"));
}

TEST(MacroCollection, TheTalkMacroBuildsItsPictureAndLineFromItsArguments) {
    auto m = loadScreen("매크로 모음.hbx");
    ASSERT_TRUE(m);
    const vm::MacroCode* talk = m->macro("토크");
    ASSERT_TRUE(talk);
    const auto& code = talk->code;
    // The checks below go by position, up to instruction 18. An instruction added to or taken from
    // the macro shifts them, and this count stops the test first.
    ASSERT_EQ(code.size(), 22u);
    EXPECT_EQ(code[0].elseLabel, "%else_7_0");
    EXPECT_EQ(constantArgument(code[2].pre.back(), "아이디"), "textbox");
    EXPECT_EQ(constantArgument(code[2].pre.back(), "효과"), "다운페이드");
    EXPECT_EQ(argumentNames(code[2].pre.back()), (std::vector<std::string>{"아이디", "효과"})) << "the default effect time";
    const vm::Action& picture = code[4].pre.back();
    EXPECT_EQ(constantArgument(picture, "아이디"), "textbox");
    EXPECT_EQ(constantArgument(picture, "위치"), "617,614");
    EXPECT_EQ(constantArgument(picture, "스크린샷노출"), "예");
    EXPECT_EQ(constantArgument(picture, "GUI"), "예");
    EXPECT_EQ(constantArgument(picture, "효과"), "다운페이드");
    // The talk command occurs twice in the same shape: from 6, the line break is at 8 and the text
    // at 9; from 15, they are at 17 and 18.
    for (int i : {6, 15}) {
        const vm::Action& say = code[i].pre.back();
        EXPECT_EQ(say.macro, "대화");
        // The command itself carries no text. The spoken line comes from the macro's own argument,
        // three instructions later.
        EXPECT_EQ(argumentNames(say), (std::vector<std::string>{"이름", "대사창"})) << "no 내용";
        EXPECT_EQ(constantArgument(say, "이름"), "");
        EXPECT_EQ(code[i + 3].texts, std::vector<std::string>{"토크.대사"});
        EXPECT_EQ(code[i + 2].texts, std::vector<std::string>{"\n"});
    }
    EXPECT_EQ(code[12].expr.name, "토크.타입");
}

TEST(MacroCollection, TheFourFadesAreOneTrackOfOpacity) {
    auto m = loadScreen("매크로 모음.hbx");
    ASSERT_TRUE(m);
    // One expected fade: the last key frame and the opacity at both ends. The second pair runs
    // over half the frames of the first.
    struct Want {
        const char* name;
        double last, from, to;
    } want[] = {{"정비례페이드인", 30, 0, 255},
                {"정비례페이드아웃", 30, 255, 0},
                {"정비례페이드인2", 15, 0, 255},
                {"정비례페이드아웃2", 15, 255, 0}};
    ASSERT_EQ(m->animations.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(want[i].name);
        // An animation is kept in the module as JSON text, so it is parsed before its tracks can
        // be compared.
        auto j = nlohmann::json::parse(m->animations[i].json);
        EXPECT_EQ(j["name"], want[i].name);
        ASSERT_EQ(j["nodes"].size(), 1u);
        EXPECT_EQ(j["nodes"][0]["idx"], 1.0);
        const auto& frames = j["nodes"][0]["frames"];
        // Two key frames are enough for a steady fade: 정비례페이드인2 has 0 at frame 0 and 255 at frame
        // 15.
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0]["frame"], 0.0);
        EXPECT_EQ(frames[1]["frame"], want[i].last);
        for (int f = 0; f < 2; ++f) {
            const auto& stmts = frames[f]["stmts"];
            ASSERT_EQ(stmts.size(), 1u);
            EXPECT_EQ(stmts[0]["t"], 8);
            EXPECT_EQ(stmts[0]["o"], 1);
            EXPECT_EQ(stmts[0]["s"], 0);
            EXPECT_EQ(stmts[0]["v"].get<double>(), f == 0 ? want[i].from : want[i].to);
        }
    }
}

// Screens that must lie above the drawer and the text window make their pictures with 이미지수정;
// the ending music follows the player's music volume.
TEST(MacroCollection, ThePromptLiesOnTopAndTheEndingsFollowTheMusicVolume) {
    auto prompt = loadScreen("종료.hbx");
    ASSERT_TRUE(prompt && prompt->body);
    // Covers the second to fourth instructions, and the message counts from one.
    for (size_t i = 1; i < 4; ++i) EXPECT_EQ(prompt->body->code[i].pre.back().macro, "이미지수정") << i + 1;
    for (const char* ending : {"엔딩.hbx", "엔딩2.hbx"}) {
        auto m = loadScreen(ending);
        ASSERT_TRUE(m && m->body);
        const vm::Action& music = m->body->code[1].pre.back();
        EXPECT_EQ(constantArgument(music, "파일명"), "ed.mp3");
        EXPECT_EQ(constantArgument(music, "반복"), "아니오");
        // Stays false when the volume argument is absent, so leaving it out fails just as a fixed
        // number does.
        bool volume = false;
        for (const auto& arg : music.arguments)
            if (arg.name == "볼륨") volume = arg.value.op == vm::Expr::Op::Var && arg.value.name == "$bgm";
        EXPECT_TRUE(volume) << ending;
        // The third instruction's first argument is 135, the length in seconds listed for
        // etc/ed2.avi. The at call throws if the command has no arguments.
        EXPECT_EQ(m->body->code[2].pre.back().arguments.at(0).value.constant, vm::Value(135.0));
    }
}

}  // namespace
