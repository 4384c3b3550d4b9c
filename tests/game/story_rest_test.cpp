// The story scene's middle and end (instructions 399 to 1771) as the player reads them: the instruction
// numbers are part of the save format, and the staging relies on where each talk line changes its type.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "GameModules.h"

namespace {

// Parses the scene once for the whole suite and checks the resulting instruction list against
// tables of expected numbers, commands and arguments; nothing is played. The tests share the
// parsed module without changing it, so they can run in any order. They reach it through small
// helpers that turn an instruction into plain text: its command, one named argument, or its talk
// type. Because the tables are keyed by instruction number, an instruction inserted or removed
// early in the scene shifts everything after it and fails many checks at once.
class StoryRest : public ::testing::Test {
protected:
    // The parse result holds either a module or an error text. FAIL returns from this function
    // with that text, so the move below is reached only with a module in hand.
    static void SetUpTestSuite() {
        auto parsed = gametest::parseScene("시나리오.hbx");
        if (auto* err = std::get_if<std::string>(&parsed)) FAIL() << *err;
        // The module goes to the heap because it must outlive this function; the fixture owns it
        // until TearDownTestSuite deletes it.
        module_ = new vm::Module(std::get<vm::Module>(std::move(parsed)));
    }
    static void TearDownTestSuite() { delete module_; }
    // Instruction numbers count from 1 and the vector from 0, so at(1) reads element 0 and
    // at(1771) the last of 1771. The checked vector access throws for a number outside the body, 0
    // included, since the cast turns -1 into a huge index.
    static const vm::Instruction& at(int n) { return module_->body->code.at(static_cast<size_t>(n - 1)); }
    static size_t size() { return module_->body->code.size(); }
    static const vm::LabelTable& labels() { return *module_->body->labels; }

    // The command is taken from the last action in the instruction's pre list. A script action
    // carries no macro to compare here, so it gets a fixed name; an instruction that is not a call
    // gives an empty string, which callers use as "skip this one".
    static std::string command(const vm::Instruction& ins) {
        if (ins.kind != vm::kCall || ins.pre.empty()) return "";
        return ins.pre.back().type == vm::Action::Type::Script ? "스크립트" : ins.pre.back().macro.str();
    }
    // Finds the first argument of that name. The bracketed results keep three cases apart from a
    // real value: no action at all, a value that is not a constant, and a name that was not
    // passed. Constants come back as bare text, so '2' and 2 look the same here; writtenArguments
    // keeps them apart.
    static std::string argument(const vm::Instruction& ins, const std::string& name) {
        if (ins.pre.empty()) return "<no call>";
        for (const auto& a : ins.pre.back().arguments)
            if (a.name == name) return a.value.op == vm::Expr::Op::Const ? a.value.constant.toText() : "<expr>";
        return "<absent>";
    }
    // The talk type of a talk line, or "" for any other instruction.
    static std::string talkType(int n) {
        // A talk line that passes no type yields "<absent>" rather than an empty string, so it
        // still counts as a talk line and shows up in the tables as a mismatch.
        const auto& ins = at(n);
        return command(ins) == "토크" ? argument(ins, "타입") : "";
    }

private:
    static inline vm::Module* module_ = nullptr;
};

// The length is asserted first, since the fixed numbers read below would throw on a shorter body.
TEST_F(StoryRest, TheBodyHasItsInstructionsAndEndsByRunningTheTitle) {
    ASSERT_EQ(size(), 1771u);
    EXPECT_EQ(command(at(1771)), "스크립트");
    EXPECT_EQ(argument(at(1771), "파일명"), "메인.hbx");
    EXPECT_TRUE(labels().empty());
    // the flag that opens the gallery, set as the credits start
    EXPECT_EQ(at(1766).kind, vm::kStatement);
    EXPECT_EQ(at(1766).name, "$gameend");
    EXPECT_EQ(command(at(1765)), "비디오");
    EXPECT_EQ(argument(at(1765), "파일명"), "etc/ed2.avi");
}

TEST_F(StoryRest, TalkLinesComeInTheirCountsByTypeAndBox) {
    struct Range {
        int from, to;
        std::map<std::string, int> byTypeAndBox;
    };
    // The first two ranges split 399 to 1771 without overlap and hold 479 and 450 talk lines. The
    // last two lie inside the second range and pin down shorter stretches of it, so a line moved
    // across their borders is noticed even when the large totals stay equal.
    const std::vector<Range> ranges = {
        {399, 1115, {{"혼잣말/1", 341}, {"***/4", 22}, {"주인공말함/2", 60}, {"내 독백/1", 7}, {"소녀/5", 33},
                     {"점원/6", 2}, {"해솔/7", 14}}},
        {1116, 1771, {{"혼잣말/1", 311}, {"해솔/7", 78}, {"주인공말함/2", 55}, {"내 독백/1", 3}, {"소녀/1", 2},
                      {"***/1", 1}}},
        {1184, 1253, {{"혼잣말/1", 27}, {"해솔/7", 15}, {"주인공말함/2", 12}}},
        {1624, 1700, {{"혼잣말/1", 51}, {"해솔/7", 7}, {"주인공말함/2", 5}, {"내 독백/1", 1}}},
    };
    for (const auto& r : ranges) {
        SCOPED_TRACE(std::to_string(r.from) + "-" + std::to_string(r.to));
        std::map<std::string, int> got;
        for (int n = r.from; n <= r.to; ++n)
            if (!talkType(n).empty()) ++got[talkType(n) + "/" + argument(at(n), "타입숫자")];
        // Whole maps are compared, so a type and box pair that the table does not list fails just
        // as a wrong count does.
        EXPECT_EQ(got, r.byTypeAndBox);
    }
}

// A change is measured against the previous talk line, however many other instructions stand
// between the two.
TEST_F(StoryRest, TheTextBoxIsRebuiltExactlyWhereTheTalkTypeChanges) {
    struct Stretch {
        int from, to;
        std::vector<int> changes;
    };
    const std::vector<Stretch> stretches = {
        {697, 794, {697, 698, 700, 701, 702, 704, 707, 708, 712, 715, 716, 719, 720, 721, 727, 728, 735, 736, 737, 740,
                    743, 744, 745, 746, 748, 751, 752, 755, 756, 760, 763, 764, 765, 768, 769, 770, 773, 774, 777, 778,
                    779, 780, 781, 785, 786, 789, 792, 794}},
        {795, 866, {803, 808, 809, 832, 833, 841, 842, 848, 850, 862, 863}},
        {958, 1027, {958, 959, 960, 969, 970, 971, 979, 980, 984, 996, 997, 1000, 1001, 1023, 1024, 1025, 1026, 1027}},
        {1028, 1115, {1030, 1031, 1032, 1038, 1039, 1041, 1050, 1051, 1064, 1065, 1071, 1079, 1080, 1084, 1085, 1086,
                      1091, 1094, 1095, 1096, 1097, 1112, 1113}},
        {1354, 1447, {1368, 1369, 1371, 1374, 1375, 1381, 1382, 1383, 1390, 1391, 1395, 1396, 1397, 1398, 1402, 1405,
                      1419, 1420, 1423, 1425}},
        {1558, 1623, {1563, 1564, 1566, 1568, 1569, 1572, 1573, 1576, 1577, 1578, 1579, 1585, 1586, 1589, 1595, 1596,
                      1597, 1598, 1601, 1602, 1603, 1608, 1610, 1611, 1612, 1613, 1614, 1619, 1620}},
        {1624, 1700, {1625, 1626, 1634, 1637, 1638, 1639, 1640, 1647, 1648, 1649, 1654, 1655, 1656, 1657, 1663, 1664,
                      1674, 1675, 1681, 1682}},
        {1701, 1753, {1706, 1707, 1710, 1711, 1720, 1721, 1723, 1724, 1726, 1727}},
    };
    for (const auto& s : stretches) {
        SCOPED_TRACE(std::to_string(s.from) + "-" + std::to_string(s.to));
        std::string previous;
        // Looks backwards for the type in force when the stretch begins. For the stretch from 1028
        // this stops at once on 1027, a talk line, and its type carries over to 1030, the first
        // listed change. Starting from an empty type instead would report the first talk line of a
        // stretch as a change even where the type stays the same.
        for (int n = s.from - 1; n > 0 && previous.empty(); --n) previous = talkType(n);
        std::vector<int> changes;
        for (int n = s.from; n <= s.to; ++n) {
            std::string type = talkType(n);
            // Skipping here leaves the previous type as it was; storing the empty type would make
            // the next talk line look like a change.
            if (type.empty()) continue;
            if (type != previous) changes.push_back(n);
            previous = type;
        }
        EXPECT_EQ(changes, s.changes);
    }
}

TEST_F(StoryRest, TheMiddleCallsEachCommandAsOftenAsItsStagingNeeds) {
    std::map<std::string, int> calls;
    std::map<int, int> kinds;
    for (int n = 399; n <= 1115; ++n) {
        // The kind is counted for every instruction in the range, the command for calls alone, so
        // the two maps can be checked against each other.
        ++kinds[at(n).kind];
        if (!command(at(n)).empty()) ++calls[command(at(n))];
    }
    const std::map<std::string, int> expected = {
        {"토크", 479}, {"이미지", 80}, {"삭제", 79}, {"대기", 18}, {"효과음", 11}, {"애니메이션중지", 5},
        {"배경음끄기", 5}, {"이미지로딩", 4}, {"배경음", 4}, {"전환", 3}, {"스크립트", 3}, {"애니메이션", 2},
        {"사용자애니메이션", 2}, {"이미지수정", 2}, {"대화", 2}};
    // The expected counts add up to 699, the number of calls in the kinds below; a change to one
    // table needs the matching change in the other.
    EXPECT_EQ(calls, expected);
    // The four kinds add up to 717, the length of 399 to 1115. The statements, texts and markups
    // all belong to the two direct lines at 647 and 661, which have one, three and five of them
    // each.
    EXPECT_EQ(kinds, (std::map<int, int>{{vm::kCall, 699}, {vm::kStatement, 2}, {vm::kText, 6}, {vm::kMarkup, 10}}));
}

// A call's arguments as written: texts quoted with ', numbers bare, a variable read by its name.
std::map<std::string, std::string> writtenArguments(const vm::Instruction& ins) {
    // A map drops the order of the arguments, so the tests do not depend on it. If a name were
    // passed twice the later value would win here, whereas argument() returns the earlier one.
    std::map<std::string, std::string> args;
    if (ins.kind != vm::kCall || ins.pre.empty()) return args;
    for (const auto& a : ins.pre.back().arguments) {
        const vm::Expr& e = a.value;
        // Variables are tested before constants because they have a name and no constant to read.
        // The quotes added below are what separates the wait of '0.6' at 1151, a text, from the
        // wait of 0.1 at 1169, a number.
        if (e.op == vm::Expr::Op::Var) args[a.name] = e.name;
        else if (e.op != vm::Expr::Op::Const) args[a.name] = "<expr>";
        else if (e.constant.isText()) args[a.name] = "'" + e.constant.text() + "'";
        else args[a.name] = e.constant.toText();
    }
    return args;
}

TEST_F(StoryRest, TheStagingBeatsPassExactlyTheirArguments) {
    using Args = std::map<std::string, std::string>;
    struct Call {
        int instruction;
        std::string command;
        Args args;
    };
    // Swaps, flashes and single steps are all expanded into this one list, so a single loop at the
    // end checks them in the same way.
    std::vector<Call> want;
    // Event-picture swaps: where the old picture goes, and the picture that fades in over it.
    const std::pair<int, const char*> swaps[] = {
        {488, "ECG2_3"},  {500, "ECG2_1"},  {504, "ECG2_3"},  {515, "ECG2_2"},  {520, "ECG2_3"},  {526, "ECG2_2"},
        {540, "ECG2_3"},  {558, "ECG2_1"},  {611, "ECG5_4"},  {622, "ECG5_1"},  {695, "ECG5_4"},  {705, "ECG5_1"},
        {713, "ECG5_2"},  {717, "ECG5_3"},  {725, "ECG5_2"},  {729, "ECG5_3"},  {741, "ECG5_1"},  {749, "ECG5_3"},
        {753, "ECG5_1"},  {761, "ECG5_3"},  {771, "ECG5_1"},  {775, "ECG5_4"},  {783, "ECG5_1"},  {787, "ECG5_4"},
        {927, "ECG3_1"},  {948, "ECG7"},    {956, "ECG3_1"},  {962, "ECG3_3"},  {977, "ECG3_1"},  {994, "ECG3_3"},
        {1028, "ECG3_2"}, {1072, "ECG3_1"}, {1092, "ECG3_1"}, {1109, "ECG8"},   {1132, "ECG8_2"}, {1138, "ECG8_4"},
        {1144, "ECG8_2"}, {1160, "ECG8"},   {1171, "ECG8_2"}, {1184, "ECG8"},   {1190, "ECG8_3"}, {1197, "ECG8_2"},
        {1220, "ECG8_4"}, {1232, "ECG8"},   {1243, "ECG8_4"}, {1250, "ECG8"},   {1291, "ECG8_4"}, {1321, "ECG8_3"},
        {1329, "ECG8"},   {1338, "ECG8_3"}, {1366, "ECG8_2"}, {1372, "ECG8"},   {1379, "ECG3_2"}, {1388, "ECG3_1"},
        {1393, "ECG3_1"}, {1400, "ECG3_2"}, {1403, "ECG3_1"}, {1421, "ECG3_3"}, {1460, "ECG3_3"}, {1468, "ECG3_1"},
        {1474, "ECG4_3"}, {1480, "ECG4_1"}, {1489, "ECG4_3"}, {1505, "ECG4_1"}, {1539, "ECG4_2"}, {1551, "ECG4_3"},
        {1593, "ECG4_1"}, {1635, "ECG4_2"}, {1645, "ECG4_5"}, {1652, "ECG4_4"}, {1661, "ECG4_5"},
    };
    for (const auto& [n, picture] : swaps) {
        // Each swap covers two neighbouring instructions: 488 removes the old picture and 489
        // shows ECG2_3. Both use the id 'ECG', so the removal has to come before the new picture
        // takes the id.
        want.push_back({n, "삭제", {{"아이디", "'ECG'"}, {"효과", "'페이드'"}, {"효과시간", "0.3"}}});
        want.push_back({n + 1, "이미지",
                        {{"아이디", "'ECG'"}, {"파일명", "'bg/" + std::string(picture) + ".png'"}, {"위치", "'640,360'"},
                         {"효과", "'페이드'"}, {"효과시간", "0.3"}}});
    }
    // Flashes that take the text box away: the tint, and whether the flash sounds.
    struct Flash {
        // The number of the flash's first instruction; the rest follow it without a gap.
        int first;
        const char* tint;
        bool sound;
    };
    const Flash flashes[] = {{490, "180,65,81", true},   {506, "180,65,81", true},   {929, "167,103,93", true},
                             {964, "167,103,93", true},  {1033, "167,103,93", true}, {1045, "167,103,93", true},
                             {1074, "167,103,93", true}, {1271, "167,103,93", true}, {1304, "167,103,93", false},
                             {1331, "167,103,93", false}, {1409, "0,0,0", true}};
    for (const Flash& f : flashes) {
        // The number moves on with each step, so a missing sound pulls the later steps forward.
        // The flash at 490 has its sound at 492, its wait at 493 and the mask's removal at 494;
        // the silent one at 1304 waits at 1306 and removes the mask at 1307.
        int n = f.first;
        want.push_back({n++, "삭제", {{"아이디", "'textbox'"}, {"효과", "'다운페이드'"}, {"효과시간", "0.3"}}});
        want.push_back({n++, "이미지", {{"아이디", "'mask'"}, {"파일명", "'bg/mask.png'"}, {"색상", "'" + std::string(f.tint) + "'"}}});
        if (f.sound) want.push_back({n++, "효과음", {{"아이디", "'se'"}, {"파일명", "'effect.ogg'"}, {"볼륨", "$se"}}});
        want.push_back({n++, "대기", {{"시간", "'0.6'"}}});
        want.push_back({n, "삭제", {{"아이디", "'mask'"}}});
    }
    // Steps whose values matter beyond the beats: text against number, what is left out.
    const Call steps[] = {
        {413, "이미지", {{"아이디", "'mask'"}, {"파일명", "'bg/effect/nemo1.png'"}, {"위치", "'640,300'"}, {"색상", "'255,0,0'"}}},
        {414, "사용자애니메이션", {{"노드1", "'mask'"}, {"이름", "'nemoani'"}, {"반복", "0"}, {"시간", "0.1"}}},
        {442, "애니메이션", {{"아이디", "'BG'"}, {"타입", "'이동'"}, {"위치", "'240,360'"}, {"시간", "'60'"}, {"가속", "''"}}},
        {445, "이미지수정", {{"아이디", "'textbox'"}, {"파일명", "'textbox/textbox1.png'"}, {"효과", "'다운페이드'"}, {"위치", "'617,614'"}, {"효과시간", "0.3"}, {"스크린샷노출", "'예'"}}},
        {466, "배경음", {{"파일명", "'Small happiness.mp3'"}, {"반복", "'예'"}, {"볼륨", "$bgm"}, {"시간", "1"}}},
        {648, "대화", {{"이름", "''"}, {"대사창", "토크.타입"}}},
        {662, "대화", {{"이름", "''"}, {"대사창", "토크.타입"}}},
        {795, "전환", {{"아이디", "'BG1'"}, {"시간", "1.5"}, {"이미지", "'bg/mask.png'"}, {"인자이미지", "'trans/trans1.png'"}}},
        {797, "이미지", {{"아이디", "'BG'"}, {"파일명", "'bg/mask.png'"}, {"색상", "'0,0,0'"}, {"효과", "'페이드'"}, {"효과시간", "2"}}},
        {802, "애니메이션", {{"아이디", "'mask1'"}, {"타입", "'회전'"}, {"각도", "'1440'"}, {"시간", "'120'"}, {"가속", "''"}}},
        {828, "전환", {{"아이디", "'mask'"}, {"시간", "2"}, {"이미지", "'bg/mask.png'"}, {"인자이미지", "'trans/trans4.png'"}}},
        {867, "전환", {{"아이디", "'BG'"}, {"시간", "1.5"}, {"이미지", "'bg/img5.jpg'"}, {"인자이미지", "'trans/trans1.png'"}}},
        {872, "이미지수정", {{"아이디", "'textbox'"}, {"파일명", "'textbox/textbox1.png'"}, {"효과", "'다운페이드'"}, {"위치", "'617,614'"}, {"효과시간", "0.3"}, {"스크린샷노출", "'예'"}}},
        {913, "이미지", {{"아이디", "'ECG'"}, {"파일명", "'bg/ECG3_1.png'"}, {"위치", "'640,360'"}, {"효과", "'페이드'"}, {"색상", "'0,0,0'"}, {"효과시간", "1"}}},
        {983, "사용자애니메이션", {{"노드1", "'mask1'"}, {"이름", "'nemosani'"}, {"반복", "0"}, {"시간", "0.3"}}},
        {1124, "대기", {{"시간", "2"}}},
        {1151, "대기", {{"시간", "'0.6'"}}},
        {1169, "대기", {{"시간", "0.1"}}},
        {1256, "이미지", {{"아이디", "'circle'"}, {"파일명", "'bg/effect/circle.png'"}, {"크기", "'0,0,0'"}}},
        {1257, "타이머", {{"아이디", "'circletimer'"}, {"매크로", "'circletimer'"}, {"시간", "2"}}},
        {1335, "이미지수정", {{"아이디", "'textbox'"}, {"파일명", "'textbox/textbox7.png'"}, {"효과", "'다운페이드'"}, {"위치", "'617,614'"}, {"효과시간", "0.3"}, {"스크린샷노출", "'예'"}}},
        {1354, "전환", {{"아이디", "'BG'"}, {"이미지", "'bg/effect/black.png'"}, {"인자이미지", "'trans/trans1.png'"}, {"시간", "1.5"}}},
        {1355, "대기", {{"시간", "5"}}},
        {1430, "이미지", {{"아이디", "'ECG2'"}, {"파일명", "'bg/ECG5_1.png'"}, {"위치", "'640,360'"}, {"효과", "'페이드'"}, {"색상", "'0,0,0'"}}},
        {1530, "전환", {{"아이디", "'BG'"}, {"이미지", "'bg/img4.jpg'"}, {"인자이미지", "'trans/trans2.png'"}, {"시간", "1.7"}}},
        {1558, "배경음끄기", {{"시간", "5"}}},
        {1559, "전환", {{"아이디", "'BG'"}, {"이미지", "'bg/mask.png'"}, {"인자이미지", "'trans/trans4.png'"}, {"시간", "4"}}},
        {1592, "이미지", {{"아이디", "'BG'"}, {"파일명", "'bg/img4.jpg'"}, {"효과", "'페이드'"}, {"효과시간", "2"}}},
        {1624, "이미지", {{"아이디", "'ECG'"}, {"파일명", "'bg/ECG4_3.png'"}, {"위치", "'640,360'"}}},
        {1665, "이미지", {{"아이디", "'mask'"}, {"파일명", "'bg/mask.png'"}, {"효과", "'페이드'"}, {"효과시간", "5"}}},
        {1668, "효과음", {{"아이디", "'se'"}, {"파일명", "'Rain-in-the-city.mp3'"}, {"볼륨", "$se"}}},
        {1701, "효과음끄기", {{"아이디", "'se'"}, {"시간", "0.2"}}},
        {1705, "배경음", {{"파일명", "'Rain (Music Box Edit).mp3'"}, {"반복", "'예'"}, {"볼륨", "$bgm"}, {"시간", "1"}}},
        {1725, "이미지", {{"아이디", "'mask'"}, {"파일명", "'bg/effect/mc.png'"}, {"효과", "'페이드'"}}},
        {1755, "삭제", {{"아이디", "'textbox'"}, {"효과시간", "0.3"}, {"효과", "'페이드'"}}},
        {1768, "대기", {{"시간", "135"}}},
    };
    want.insert(want.end(), std::begin(steps), std::end(steps));
    for (const Call& c : want) {
        SCOPED_TRACE("instruction " + std::to_string(c.instruction));
        EXPECT_EQ(command(at(c.instruction)), c.command);
        // The complete argument map must match, so an extra or missing argument fails too, not
        // only a wrong value.
        EXPECT_EQ(writtenArguments(at(c.instruction)), c.args);
    }
}

// Both lines share one layout of ten instructions, so every position is given as an offset from
// the first: 647 to 656 and 661 to 670.
TEST_F(StoryRest, TheTwoDirectLinesSwitchTheFontForTwoIdeographs) {
    struct Line {
        int first;
        std::string type;
        // Counts of text items, in the order the texts appear.
        std::vector<size_t> textItems;  // the three direct texts
    };
    for (const Line& l : {Line{647, "소녀", {23, 2, 6}}, Line{661, "혼잣말", {4, 2, 38}}}) {
        SCOPED_TRACE(l.first);
        EXPECT_EQ(at(l.first).kind, vm::kStatement);
        EXPECT_EQ(at(l.first).name, "토크.타입");
        EXPECT_EQ(command(at(l.first + 1)), "대화");
        const std::vector<std::string> markups = {"대사창나타남", "폰트", "/", "클릭", "대사창사라짐"};
        // Offsets paired by index with the markup names above. Offsets 3, 5 and 7, left free
        // between them, hold the texts.
        const std::vector<int> markupAt = {2, 4, 6, 8, 9};
        for (size_t i = 0; i < markups.size(); ++i) {
            const auto& ins = at(l.first + markupAt[i]);
            EXPECT_EQ(ins.kind, vm::kMarkup);
            EXPECT_EQ(ins.name, markups[i]);
        }
        // The font markup at offset 4 names the font and the closing one at offset 6 names the
        // markup it ends, so the text at offset 5 alone stands between them.
        EXPECT_EQ(at(l.first + 4).texts, std::vector<std::string>{"NanumGothicBold"});
        EXPECT_EQ(at(l.first + 6).texts, std::vector<std::string>{"폰트"});
        for (int i = 0; i < 3; ++i) {
            // Gives offsets 3, 5 and 7. The kind is asserted before the item count, so a shifted
            // layout stops the test with the clearer message.
            const auto& text = at(l.first + 3 + 2 * i);
            ASSERT_EQ(text.kind, vm::kText);
            EXPECT_EQ(text.texts.size(), l.textItems[static_cast<size_t>(i)]);
        }
        EXPECT_EQ(at(l.first + 3).texts.front(), "\n");
        // One item per ideograph, which is why the middle count in both lines is 2.
        EXPECT_EQ(at(l.first + 5).texts, (std::vector<std::string>{"約", "束"}));
    }
}

TEST_F(StoryRest, EveryLineIsOnePlainLineTheWindowCanType) {
    int lines = 0;
    for (int n = 399; n <= 1771; ++n) {
        if (talkType(n).empty()) continue;
        ++lines;
        const std::string text = argument(at(n), "대사");
        size_t letters = 0;
        // Walks the UTF-8 text one character at a time, counting letters rather than bytes: a
        // Hangul syllable followed by "!" is four bytes but two letters, with i going 0, 3, 4.
        for (size_t i = 0; i < text.size(); ++letters) {
            unsigned char c = static_cast<unsigned char>(text[i]);
            // Accepts the lead bytes of one-byte and three-byte characters. Two-byte and four-byte
            // characters fail, as does a stray continuation byte, so the step of 1 or 3 below
            // always fits the lead byte.
            ASSERT_TRUE(c < 0x80 || (c >= 0xE0 && c < 0xF0)) << "instruction " << n << ": " << text;
            i += c < 0x80 ? 1 : 3;
        }
        EXPECT_GE(letters, 2u) << n;
        EXPECT_LE(letters, 121u) << n;
        // Also catches a line whose text is missing or computed, because argument() then returns
        // "<absent>" or "<expr>". Searching by bytes is sound, since no byte of a multi-byte UTF-8
        // character equals an ASCII one.
        EXPECT_EQ(text.find_first_of("<>\n"), std::string::npos) << n;
    }
    // The sum of the 479 and 450 talk lines counted by type above; it also proves that the loop
    // did not pass by finding no lines.
    EXPECT_EQ(lines, 929);
}

TEST_F(StoryRest, EveryFileItNamesIsInTheMediaList) {
    std::set<std::string> listed;
    // An unreadable list becomes an empty text, so the lookups below fail and name the files
    // instead of the test stopping here.
    std::string list = gametest::readText(gametest::gameDir() / "media.list").value_or("");
    // Takes the path at the start of each line: group 1 when it is quoted, which lets it contain
    // spaces, otherwise group 2 up to the first whitespace. Multiline mode lets ^ match after
    // every line break.
    std::regex entry(R"re(^(?:"([^"]+)"|(\S+)))re", std::regex::multiline);
    for (auto it = std::sregex_iterator(list.begin(), list.end(), entry); it != std::sregex_iterator(); ++it)
        listed.insert((*it)[1].matched ? (*it)[1].str() : (*it)[2].str());
    // The scene names files relative to a folder that depends on the command, while the list holds
    // longer paths, so 'effect.ogg' in a sound call is looked up as sound/effect.ogg. The video's
    // name already includes its folder.
    const std::map<std::string, std::string> folderOf = {
        {"이미지", "image/"}, {"이미지수정", "image/"}, {"이미지로딩", "image/"}, {"효과음", "sound/"}, {"배경음", "sound/"},
        {"비디오", ""}};
    for (int n = 399; n <= 1771; ++n) {
        const auto& ins = at(n);
        std::string cmd = command(ins);
        // Handled apart from the table because a transition names two pictures, under argument
        // names of their own.
        if (cmd == "전환") {
            for (const char* arg : {"이미지", "인자이미지"}) EXPECT_TRUE(listed.count("image/" + argument(ins, arg))) << n;
            continue;
        }
        auto folder = folderOf.find(cmd);
        if (folder == folderOf.end()) continue;
        std::string file = argument(ins, "파일명");
        // A computed name cannot be known from the parsed scene and is passed over. A missing name
        // comes back as "<absent>", is not in the list and so fails.
        if (file == "<expr>") continue;
        EXPECT_TRUE(listed.count(folder->second + file)) << "instruction " << n << ": " << folder->second + file;
    }
}

}  // namespace
