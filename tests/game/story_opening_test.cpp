// The story scene's head, its whole body and its opening instructions 1-398, read by the real
// parser and the real keyframe store, against the shape the staging tables fix.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "StoryModule.h"
#include "native/KeyframeStore.h"

namespace {

using gametest::argument;
using gametest::commandOf;
using gametest::literal;
using gametest::storyModule;
using gametest::textArgument;

// Bounds only the talk-line tests; the shape and marker tests run over the whole body, whose
// length is the next constant.
constexpr int kOpening = 398;
constexpr int kBody = 1771;

// A missing macro is reported here and an empty one returned, so callers can hold the reference
// and fail on their own size checks. The fallback is static because a reference to a local would
// dangle.
const vm::MacroCode& macro(const char* name) {
    static const vm::MacroCode empty;
    const auto* m = storyModule().macro(name);
    EXPECT_NE(m, nullptr) << "no macro " << name;
    return m ? *m : empty;
}

// A module without a body reads as an empty list, which the size check against the shape table
// then catches.
const std::vector<vm::Instruction>& body() {
    static const std::vector<vm::Instruction> none;
    const auto& b = storyModule().body;
    return b ? b->code : none;
}

TEST(StoryHead, TheThreeAnimationsPlayTheirPicturesInTheStore) {
    struct Want {
        const char* name;
        int line;
        std::vector<std::string> pictures;
    };
    // Pads the number to two digits behind the fixed "000": 7 gives "img1_00007.png" and 12 gives
    // "img1_00012.png". The twenty names are followed by the last one again, making 21 frames.
    std::vector<std::string> img1;
    for (int i = 0; i < 20; ++i) img1.push_back("bg/img1/img1_000" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".png");
    img1.push_back("bg/img1/img1_00019.png");
    // In all three animations the last picture stands twice, as the closing keyframe, so three
    // pictures make four frames.
    const Want want[] = {
        {"nemoani", 11, {"bg/effect/nemo1.png", "bg/effect/nemo2.png", "bg/effect/nemo3.png", "bg/effect/nemo3.png"}},
        {"nemosani", 23, {"bg/effect/nemos1.png", "bg/effect/nemos2.png", "bg/effect/nemos3.png", "bg/effect/nemos3.png"}},
        {"img1ani", 34, img1},
    };
    const auto& anims = storyModule().animations;
    // Fatal, because the loop indexes three animations without looking at the size again.
    ASSERT_EQ(anims.size(), 3u);
    // One store takes all three animations, so each must still be found under its own name with
    // the earlier ones registered.
    native::KeyframeStore store;
    for (size_t a = 0; a < 3; ++a) {
        SCOPED_TRACE(want[a].name);
        EXPECT_EQ(anims[a].line, want[a].line);
        ASSERT_TRUE(store.ZEK_registAnimation(anims[a].json));
        ASSERT_TRUE(store.ZEK_isExists(want[a].name));
        EXPECT_EQ(store.ZEK_numNode(want[a].name), 1);
        const auto& pics = want[a].pictures;
        // The expected maximum is the number of keyframes with the repeated last picture included:
        // 4, 4 and 21.
        EXPECT_EQ(store.ZEK_getMaxFrame(want[a].name, 0), static_cast<int>(pics.size()));
        for (size_t f = 0; f < pics.size(); ++f) {
            auto frame = store.ZEK_getFrame(want[a].name, 0, static_cast<int>(f), "mask", "");
            // Channel 11 carries the picture's name. The pointer is null when the frame has no
            // such text, hence the assertion before it is read.
            const std::string* picture = store.ZEK_getStringVal(frame, 11);
            ASSERT_NE(picture, nullptr) << "frame " << f;
            EXPECT_EQ(*picture, pics[f]) << "frame " << f;
            // Channels 0 to 10 must be unset, so that of these twelve channels a keyframe fills
            // the picture alone.
            for (int channel = 0; channel < 11; ++channel) EXPECT_FALSE(store.ZEK_isValue(frame, channel));
        }
    }
}

// The 14 instructions are nine assignments, matched against the table of draws, followed by five
// commands, matched against the list of calls. Changing the macro's order or length means changing
// both tables and the fixed indexes below.
TEST(StoryHead, PetalMacroKeepsItsThirteenStepsThenClearsLandedPetals) {
    const auto& code = macro("꽃잎").code;
    ASSERT_EQ(code.size(), 14u);
    struct Draw {
        const char* variable;
        double from, to;  // the bounds of its 랜덤, or 0, 0 when the step draws nothing
    } draws[] = {{"꽃_변수", 0, 0},  {"x랜덤", 1, 1280},  {"x아래랜덤", 1, 1280}, {"크기랜덤", 9, 20},
                 {"크기랜덤나누기", 0, 0}, {"각도랜덤", 1, 359}, {"시간랜덤", 4.5, 9},    {"꽃랜덤", 1, 2},
                 {"꽃투명도", 80, 225}};
    for (size_t i = 0; i < std::size(draws); ++i) {
        SCOPED_TRACE(draws[i].variable);
        ASSERT_EQ(code[i].kind, vm::kStatement);
        EXPECT_EQ(code[i].name, draws[i].variable);
        // An upper bound of 0 serves as the mark for a step without a draw, which works because
        // each real draw in the table ends above 0. Such a step must run no command before its
        // assignment.
        if (draws[i].to == 0) {
            EXPECT_TRUE(code[i].pre.empty());
            continue;
        }
        ASSERT_EQ(code[i].pre.size(), 1u);
        EXPECT_EQ(code[i].pre[0].macro, "랜덤");
        // Both bounds have to be literal numbers; one given as text or as an expression fails the
        // assertion below.
        const auto* from = literal(code[i], "시작");
        const auto* to = literal(code[i], "끝");
        ASSERT_TRUE(from && to && from->isNumber() && to->isNumber());
        EXPECT_EQ(from->number(), draws[i].from);
        EXPECT_EQ(to->number(), draws[i].to);
    }
    const char* calls[] = {"이미지", "애니메이션", "애니메이션", "대기", "꽃잎치우기"};
    // The calls start after the nine assignments, at index 9, while the message counts steps from
    // 1: index 9 is step 10.
    for (size_t i = 0; i < std::size(calls); ++i) EXPECT_EQ(commandOf(code[9 + i]), calls[i]) << "step " << 10 + i;
    const auto* y = argument(code[9], "y");  // -28: above the top edge
    // The parser keeps -28 as a negation over the constant 28, not as a negative constant, so the
    // test looks at the operator and then at its one operand.
    ASSERT_TRUE(y && y->value.op == vm::Expr::Op::Neg && y->value.operands.size() == 1);
    EXPECT_EQ(y->value.operands[0].constant, vm::Value(28));
    EXPECT_EQ(textArgument(code[10], "타입"), "회전");
    EXPECT_EQ(textArgument(code[11], "타입"), "이동");
    EXPECT_EQ(textArgument(code[10], "가속"), "");
    // The end angle is drawn as before and kept per petal on its way into the turn.
    ASSERT_EQ(code[10].pre.size(), 2u);
    EXPECT_EQ(code[10].pre[0].macro, "변수");
    const auto* angle = argument(code[10], "각도");
    // The angle must come from a command's result, the one with index 1; a literal or a plain
    // variable would fail here.
    ASSERT_TRUE(angle && angle->value.op == vm::Expr::Op::Result && angle->value.index == 1);
    EXPECT_NE(argument(code[12], "시간"), nullptr);

    // The sweep never waits: no command of it can suspend its thread.
    std::set<std::string> sweepCommands;
    // A set is enough here, since it matters which commands occur and not how often. The
    // comparison is exact, so adding a wait such as 대기, or any other command, to the sweep fails
    // the test.
    for (const auto& ins : macro("꽃잎치우기").code)
        for (const auto& a : ins.pre) sweepCommands.insert(a.macro);
    EXPECT_EQ(sweepCommands, (std::set<std::string>{"노드정보", "변수", "삭제"}));
}

TEST(StoryHead, CircleTimerScalesTheCircleInOneStep) {
    const auto& code = macro("circletimer").code;
    ASSERT_EQ(code.size(), 1u);
    EXPECT_EQ(commandOf(code[0]), "애니메이션");
    const std::pair<const char*, const char*> args[] = {
        {"아이디", "circle"}, {"타입", "크기"}, {"크기", "1,1"}, {"시간", "1.2"}, {"가속", "사인아웃"}};
    // Scale, time and easing are all compared as text, so "1.2" has to be spelled just so.
    for (const auto& [name, value] : args) EXPECT_EQ(textArgument(code[0], name), value) << name;
    // With the count equal to the table's length, an argument beyond the five listed is caught
    // too.
    EXPECT_EQ(code[0].pre.back().arguments.size(), std::size(args));
}

// Empty input gives no parts, not one empty part, to match a markup without arguments. Empty
// pieces elsewhere are kept: "a||b" gives "a", "" and "b", and "a|" gives "a" and "".
std::vector<std::string> splitArguments(const std::string& joined) {
    std::vector<std::string> parts;
    if (joined.empty()) return parts;
    size_t start = 0;
    for (size_t bar; (bar = joined.find('|', start)) != std::string::npos; start = bar + 1)
        parts.push_back(joined.substr(start, bar - start));
    parts.push_back(joined.substr(start));
    return parts;
}

// Walks table and body side by side. What a row's command, detail and count mean depends on its
// kind, so the kind is settled first and each branch then checks its own fields.
TEST(StoryBody, EveryInstructionMatchesTheShapeTable) {
    const auto rows = gametest::readShape(gametest::sourcePath("tests/game/story-shape.tsv"));
    ASSERT_EQ(rows.size(), static_cast<size_t>(kBody));
    // Equal lengths are required up front because the loop uses the table's index to read the
    // body.
    ASSERT_EQ(body().size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto& row = rows[i];
        ASSERT_EQ(row.number, static_cast<int>(i + 1)) << "the table skips or repeats a row";
        SCOPED_TRACE("instruction " + std::to_string(row.number));
        const auto& ins = body()[i];
        const int want = row.kind == "set"    ? vm::kStatement
                         : row.kind == "text"   ? vm::kText
                         : row.kind == "markup" ? vm::kMarkup
                         : row.kind == "call"   ? vm::kCall
                                                : -1;
        // An unknown word in the kind column is a mistake in the table, not in the story, so it
        // ends the test with the word shown.
        ASSERT_NE(want, -1) << "no kind " << row.kind;
        // The remaining columns would be meaningless for another kind, so the row is reported and
        // skipped while later rows are still compared.
        if (ins.kind != want) {
            ADD_FAILURE() << "kind " << ins.kind << ", the table has " << row.kind;
            continue;
        }
        if (row.kind == "set") {
            EXPECT_EQ(ins.name, row.command);
            EXPECT_EQ(ins.expr.op, vm::Expr::Op::Const);
            // Compared as text because the table is text; the constant's own kind, number or
            // string, is not checked here.
            EXPECT_EQ(ins.expr.constant.toText(), row.detail);
        } else if (row.kind == "text") {
            EXPECT_EQ(ins.texts.size(), static_cast<size_t>(row.count));
            // Together the three values say that a text may hold one line break piece at most, and
            // only as its first piece. A break further in makes the count differ from the expected
            // 1 or 0.
            const auto breaks = std::count(ins.texts.begin(), ins.texts.end(), "\n");
            const bool opensWithBreak = !ins.texts.empty() && ins.texts.front() == "\n";
            EXPECT_EQ(opensWithBreak, row.detail == "줄바꿈");
            EXPECT_EQ(breaks, opensWithBreak ? 1 : 0);
        } else if (row.kind == "markup") {
            EXPECT_EQ(ins.name, row.command);
            EXPECT_EQ(ins.texts, splitArguments(row.detail));
        } else {
            EXPECT_EQ(commandOf(ins), row.command);
            // Only talk commands go on to the type and box number; for other calls the table fixes
            // just the command's name.
            if (row.command != "토크") continue;
            EXPECT_EQ(textArgument(ins, "타입"), row.detail);
            const auto* box = literal(ins, "타입숫자");
            ASSERT_TRUE(box && box->isNumber());
            EXPECT_EQ(box->number(), row.count);
        }
    }
}

TEST(StoryBody, EveryInstructionIsMarkedWithItsNumberAndLine) {
    const std::string text = gametest::readFile(gametest::sourcePath(gametest::kStoryFile));
    // Starts with one empty line so that the first characters have somewhere to go; each line feed
    // opens another, and a file ending in one leaves an empty last element.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back().push_back(c);
    }
    for (size_t i = 0; i < body().size(); ++i) {
        const int line = body()[i].line;
        ASSERT_GT(line, 0);
        // Line numbers count from 1, so this strict bound also rules out the last element, the
        // text after the final line feed.
        ASSERT_LT(static_cast<size_t>(line), lines.size());
        const std::string marker = "#lc:" + std::to_string(i + 1) + " | ln:" + std::to_string(line);
        const std::string& source = lines[line - 1];
        // Keeps the subtraction below from wrapping round on a line shorter than its marker.
        ASSERT_GE(source.size(), marker.size());
        EXPECT_EQ(source.substr(source.size() - marker.size()), marker) << source;
    }
}

// A sample of the arguments that matter, by instruction number. Values are written in the kind the
// story uses: V("180") is text and V(1.0) a number, and the two are not interchangeable here.
TEST(StoryBody, KeyStepsPassTheirArgumentsAsWritten) {
    struct Arg {
        int instruction;
        const char* command;
        const char* name;
        vm::Value value;
    };
    using V = vm::Value;
    const Arg args[] = {
        {2, "이미지", "파일명", V("bg/effect/sky.png")}, {2, "이미지", "위치", V("3230,360")},
        {3, "애니메이션", "위치", V("-1950,360")},     {3, "애니메이션", "시간", V("180")},
        {3, "애니메이션", "가속", V("")},               {4, "대기", "시간", V(1.0)},
        {6, "이미지", "GUI", V("예")},                  {6, "이미지", "북마크이동", V("open")},
        {6, "이미지", "파일명", V("ui/open.png")},      {8, "이미지", "위치", V("640,300")},
        {9, "사용자애니메이션", "이름", V("nemoani")},  {9, "사용자애니메이션", "반복", V(0.0)},
        {9, "사용자애니메이션", "시간", V(0.3)},        {37, "효과음", "파일명", V("se_sorabimakuro_se_sound23.ogg")},
        {54, "애니메이션", "시간", V("60")},            {78, "이미지", "효과시간", V(1.2)},
        {79, "이미지", "크기", V("0.93,0.93")},         {80, "배경음", "파일명", V("nine-tailed girl.mp3")},
        {80, "배경음", "반복", V("예")},                {80, "배경음", "시간", V(1.0)},
        {95, "타이머", "매크로", V("꽃잎")},            {95, "타이머", "시간", V(0.5)},
        {101, "타이머종료", "아이디", V("꽃잎")},       {103, "스크립트", "파일명", V("열기.hbx")},
        {120, "이미지", "색상", V("243,113,104")},      {122, "대기", "시간", V("0.6")},
        {136, "전환", "시간", V(1.7)},                  {136, "전환", "이미지", V("bg/mask.png")},
        {136, "전환", "인자이미지", V("trans/trans4.png")}, {137, "대기", "시간", V(2.0)},
        {144, "삭제", "효과시간", V(2.0)},              {146, "이미지", "효과시간", V(3.0)},
        {174, "이미지", "위치", V("640,-360")},         {175, "애니메이션", "시간", V("1")},
        {175, "애니메이션", "가속", V("사인아웃")},     {217, "이미지", "파일명", V("bg/effect/img.png")},
        {285, "이미지로딩", "파일명", V("bg/ECG5_1.png")}, {287, "이미지", "색상", V("0,0,0")},
        {293, "이미지", "효과시간", V(0.3)},            {339, "배경음끄기", "시간", V(1.0)},
        {341, "이미지", "색상", V("100,100,100")},      {360, "타이머", "아이디", V("꽃잎")},
        {377, "타이머종료", "아이디", V("꽃잎")},       {379, "스크립트", "파일명", V("열기.hbx")},
        {383, "배경음", "파일명", V("hidari_sinri.mp3")}, {391, "이미지", "색상", V("255,255,255")},
        {392, "사용자애니메이션", "노드1", V("mask")},
    };
    for (const auto& a : args) {
        SCOPED_TRACE("instruction " + std::to_string(a.instruction) + " " + a.name);
        // Instruction numbers count from 1. at() throws if the body is too short, where plain
        // indexing would read past its end.
        const auto& ins = body().at(a.instruction - 1);
        EXPECT_EQ(commandOf(ins), a.command);
        const auto* v = literal(ins, a.name);
        ASSERT_NE(v, nullptr);
        // The kind is compared as well as the text, because a number and a string may read the
        // same once turned into text.
        EXPECT_EQ(v->kind(), a.value.kind());
        EXPECT_EQ(v->toText(), a.value.toText());
    }
    EXPECT_EQ(body()[0].name, "$main");
    EXPECT_EQ(body()[6].name, "챕터제목");
    ASSERT_EQ(body()[6].expr.op, vm::Expr::Op::Const);
    EXPECT_EQ(body()[6].expr.constant.toText(), "본편");
    // These sound effects must take their volume from the variable $se; a fixed number would fail
    // here even if it were equal to the variable's value.
    for (int n : {37, 121, 152, 181, 210, 218, 265, 330}) {
        const auto* volume = argument(body()[n - 1], "볼륨");
        ASSERT_NE(volume, nullptr) << n;
        EXPECT_EQ(volume->value.op, vm::Expr::Op::Var) << n;
        EXPECT_EQ(volume->value.name, "$se") << n;
    }
}

// Each talk line's type, and whether the talk macro rebuilds the box there (the type differs from
// the line before; the first line follows the title's sentinel).
struct TalkLine {
    int instruction;
    std::string type;
    bool rebuilds;
};

// Collects the talk lines of the opening in story order, numbered from 1. Only the preceding talk
// line counts for a rebuild: other commands in between leave the remembered type as it is.
std::vector<TalkLine> openingTalkLines() {
    std::vector<TalkLine> lines;
    // A control character that is not a type used in the tables, so the first talk line always
    // counts as a change.
    std::string previous = "\x01";
    // Stops at whichever ends first, the opening or the body, so a short body yields fewer lines
    // instead of a read past the end.
    for (int i = 0; i < kOpening && i < static_cast<int>(body().size()); ++i) {
        if (commandOf(body()[i]) != "토크") continue;
        const std::string type = textArgument(body()[i], "타입");
        lines.push_back({i + 1, type, type != previous});
        previous = type;
    }
    return lines;
}

// The four stretches cover 1 to 398 without gap or overlap, and their counts of 66, 56, 50 and 79
// add up to the 251 expected below. A talk line added or retyped needs both the stretch and the
// total kept in step.
TEST(StoryBody, TalkLinesByStretchAndType) {
    struct Stretch {
        int first, last;
        std::map<std::string, int> byType;
    } stretches[] = {
        {1, 101, {{"혼잣말", 57}, {"주인공말함", 5}, {"내 독백", 2}, {"다은", 2}}},
        {102, 207, {{"혼잣말", 34}, {"주인공말함", 10}, {"다은", 12}}},
        {208, 296, {{"혼잣말", 28}, {"주인공말함", 10}, {"다은", 12}}},
        {297, 398, {{"혼잣말", 60}, {"주인공말함", 9}, {"다은", 8}, {"내 독백", 1}, {"***", 1}}},
    };
    const auto lines = openingTalkLines();
    EXPECT_EQ(lines.size(), 251u);
    for (const auto& s : stretches) {
        std::map<std::string, int> got;
        for (const auto& l : lines)
            if (l.instruction >= s.first && l.instruction <= s.last) ++got[l.type];
        // Whole maps are compared, so a type the stretch does not list fails just as a wrong count
        // does.
        EXPECT_EQ(got, s.byType) << "instructions " << s.first << "-" << s.last;
    }
}

TEST(StoryBody, TheTextBoxIsRebuiltWhereTheTypeChanges) {
    // The first entry, 10, is the first talk line of the story. Neighbours such as 19 and 20 mark
    // a single line of a differing type: the box changes for it and changes again right after.
    const std::vector<int> want = {
        10,  19,  20,  29,  30,  36,  38,  42,  43,  47,  48,  81,  82,  85,  88,  89,  90,             // S1
        106, 107, 110, 111, 124, 125, 128, 129, 131, 132, 133, 135, 140, 155, 156, 157, 158, 166, 167,  //
        170, 185, 186, 187, 193, 194, 195, 200, 201, 204, 205,                                         // to 207
        213, 214, 216, 222, 223, 227, 228, 229, 232, 235, 247, 248, 249, 250, 251, 254, 255, 268, 269,  //
        272, 273, 276, 281, 284, 288, 289, 290, 294, 295,                                              // to 296
        299, 300, 302, 303, 304, 307, 308, 311, 312, 317, 320, 321, 324, 325, 327, 335, 336, 337, 338,  //
        340, 380, 381, 385, 386, 390, 393,                                                             // to 398
    };
    std::vector<int> got;
    for (const auto& l : openingTalkLines())
        if (l.rebuilds) got.push_back(l.instruction);
    // Compares the complete list in order, so a missing rebuild and an unexpected one both fail.
    EXPECT_EQ(got, want);
    // Every line after a flash beat, the purges and the scene break brings the text box back itself.
    for (int after : {106, 124, 140, 155, 185, 213, 268, 380}) EXPECT_TRUE(std::count(got.begin(), got.end(), after));
}

}  // namespace
