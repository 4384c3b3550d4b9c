// Reading scenes played by the real player, headless on fixed 1/60 s steps, each from a packed scene
// and an input script: lines, click waits, fast skip, auto-read, the held-Ctrl skip and the backlog.
// The scene's threads start at 0.5 s of game time; the checks read the dumps the script asks for.
#include <functional>
#include <map>

#include "ReadingPlayer.h"

using namespace playertest;

namespace {

// A 40-letter line: typed at the library's 0.02 s a letter, it takes 0.8 s.
const std::string kLongLine = "가나다라마바사아자차카타파하가나다라마바사아자차카타파하가나다라마바사아자차카타";

// Seven lines "줄1" .. "줄7" of one speaker as the game's talk macro writes them: a line reaches the
// backlog when the next one begins, so the seventh is still being gathered at the end.
std::string sevenLines() {
    std::string out;
    // The scene source receives a backslash and an "n", not a line break; the break appears when
    // the scene's text is read. That is why the backlog check below expects each text to begin
    // with a real newline, as in "\n줄4".
    for (int i = 1; i <= 7; ++i)
        out += "  call 대화(이름=\"민아\")\n  markup 대사창나타남\n  text \"\\n줄" + std::to_string(i) +
               "\"\n  markup 클릭\n  markup 대사창사라짐\n";
    return out;
}

using Dumps = std::map<std::string, json>;

// One row of the table: a scene, its timed input and the checks on what comes out. Rows are filled
// by position, so the order of the fields matters. The name becomes part of the test's name, so it
// must be unique and hold only letters, digits or underscores.
struct Scenario {
    const char* name;  // the test's name
    const char* what;
    std::string scene;        // the module's text after "#hbc 1"
    std::vector<json> input;  // the input script; a dump's NAME becomes NAME.json in the test folder
    double seconds;           // --time
    std::function<void(Dumps&)> check;  // the dumps by name, "end" the final one
};

// A variable of a dump; null when it is not set.
json var(const json& dump, const char* name) {
    // The dump is const, and reading a key that a const json object lacks is not allowed, so the
    // key is looked for first.
    const auto& vars = dump["variables"];
    return vars.contains(name) ? vars[name] : json();
}

bool hasNode(const json& dump, const char* id) {
    for (const auto& n : dump["nodes"])
        if (n["id"] == id) return true;
    return false;
}

bool hasTimer(const json& dump, const char* id) {
    for (const auto& t : dump["timers"])
        if (t["id"] == id) return true;
    return false;
}

// The inner lists become an object because each is a pair that starts with a string; {400, 300}
// starts with a number and so stays an array.
json tapAt(double t) { return {{"t", t}, {"tap", {400, 300}}}; }
// Takes the bare name; the test body turns it into a file path before the script is written.
json dumpAt(double t, const char* name) { return {{"t", t}, {"dump", name}}; }
json keyAt(double t, int code, bool down = true) { return {{"t", t}, {down ? "key" : "keyup", code}}; }

// The table is built on the first call and then kept, so the test count, the test names and the
// reference each test holds come from the same rows.
const std::vector<Scenario>& scenarios() {
    static const std::vector<Scenario> all = {
        {"TypedCompletedGoneOn", "a line is typed, a tap completes it, the next tap goes on",
         "body\n  call 대화(이름=\"민아\", 내용=\"" + kLongLine + "\")\n  set 줄 = 1\n  call 멈춤()\nend\n",
         {tapAt(0.7), dumpAt(0.8, "typed"), tapAt(0.9), dumpAt(1.0, "on")}, 1.2,
         [](Dumps& d) {
             // The line starts at 0.5 s and would be fully typed at 1.3 s. The tap at 0.7 s falls
             // inside the typing and the one at 0.9 s comes after the completion, so the dump at
             // 1.0 s can show 1 only if the first tap completed the line.
             EXPECT_TRUE(var(d["typed"], "줄").is_null()) << "the tap while typing only completes the line";
             EXPECT_EQ(var(d["on"], "줄"), 1) << "the tap on the complete line goes on, long before it is typed";
         }},
        {"EmptyContentDoesNotPause", "\"대화\" with empty 내용 does not pause",
         "body\n  call 대화(이름=\"민아\")\n  set 줄 = 1\n  call 멈춤()\nend\n", {dumpAt(0.6, "after")}, 0.7,
         [](Dumps& d) { EXPECT_EQ(var(d["after"], "줄"), 1); }},
        {"ClickWaitTappedEarlyResumesOnce", "\"클릭대기\" of 3 s tapped at 1 s resumes once",
         "body\n  call 클릭대기(대기시간=3)\n  set 깸 = 깸 + 1\n  call 멈춤()\n  set 지나침 = 1\nend\n",
         {dumpAt(1.4, "before"), tapAt(1.5)}, 5,
         [](Dumps& d) {
             EXPECT_TRUE(var(d["before"], "깸").is_null());
             EXPECT_TRUE(hasTimer(d["before"], "KOVA_ClickWait_Update"));
             EXPECT_EQ(var(d["end"], "깸"), 1);
             // The wait began at 0.5 s and would run out at 3.5 s. The game plays on to 5 s, so a
             // timer left behind by the tap would have woken the thread from "멈춤" and set this
             // variable.
             EXPECT_TRUE(var(d["end"], "지나침").is_null()) << "nothing resumed it a second time at 3 s";
             EXPECT_FALSE(hasNode(d["end"], "ClickWait"));
             EXPECT_FALSE(hasTimer(d["end"], "KOVA_ClickWait_Update"));
         }},
        {"FastSkipEveryFifthFrame", "fast skip advances every fifth frame",
         "body\n  call 빨리감기시작()\n  label 위\n  call 클릭대기()\n  set 넘김 = 넘김 + 1\n  goto 위\nend\n",
         {dumpAt(1.0 + 0.5 / 60, "a"), dumpAt(2.0 + 0.5 / 60, "b")}, 2.1,
         [](Dumps& d) {
             // At 60 frames a second, one step every fifth frame gives 60 / 5 = 12. Both dumps are
             // asked for half a frame past the second, which keeps rounding from moving either by
             // a frame, and the difference leaves out whatever was counted before.
             EXPECT_EQ(var(d["b"], "넘김").get<double>() - var(d["a"], "넘김").get<double>(), 12) << "60 frames";
         }},
        {"AutoReadAtLeastATenth", "\"자동읽기시작\" 0.05 waits 0.1",
         "body\n  call 자동읽기시작(대기시간=0.05)\n  call 클릭대기()\n  set 깸 = 1\n  call 멈춤()\nend\n",
         {dumpAt(0.5 + 3.5 / 60, "early"), dumpAt(0.8, "late")}, 0.9,
         [](Dumps& d) {
             // 0.05 s is three frames and 0.1 s is six, so a dump three and a half frames after
             // the scene's start tells the two waits apart.
             EXPECT_TRUE(var(d["early"], "깸").is_null()) << "a wait of 0.05 s would have ended by the fourth frame";
             EXPECT_EQ(var(d["late"], "깸"), 1);
         }},
        {"AutoReadEndsAClickWait", "auto-read during a click wait ends it",
         "macro 자동\n  call 자동읽기시작(대기시간=3)\nend\n"
         "body\n  call 타이머(아이디=\"켜기\", 매크로=\"자동\", 시간=1, 횟수=1)\n  call 클릭대기()\n  set 깸 = 1\n"
         "  call 멈춤()\nend\n",
         {dumpAt(1.4, "before"), dumpAt(1.6, "after")}, 1.7,
         [](Dumps& d) {
             // The timer starts auto-read at 1.5 s, between the two dumps. Had the wait taken the
             // 3 s delay, it would have ended at 4.5 s, long after this run is over.
             EXPECT_TRUE(var(d["before"], "깸").is_null());
             EXPECT_EQ(var(d["after"], "깸"), 1) << "at once, not after its delay";
         }},
        {"StoppedAutoReadWaitsForATap", "\"자동읽기중단\" leaves a click wait waiting for a tap",
         "macro 수동\n  call 자동읽기중단()\nend\n"
         "body\n  call 자동읽기시작(대기시간=0.5)\n  call 타이머(아이디=\"끄기\", 매크로=\"수동\", 시간=0.2, 횟수=1)\n"
         "  call 클릭대기()\n  set 깸 = 1\n  call 멈춤()\nend\n",
         {dumpAt(0.6, "started"), dumpAt(2.0, "waiting"), tapAt(2.5), dumpAt(2.8, "tapped")}, 2.9,
         [](Dumps& d) {
             // "클릭대기" is given no time here, so a timer at 0.6 s can come only from auto-read. It
             // would end the wait at 1.0 s, but the macro stops auto-read at 0.7 s, and the dump
             // at 2.0 s shows the thread still waiting.
             EXPECT_TRUE(hasTimer(d["started"], "KOVA_ClickWait_Update")) << "the wait took the auto-read delay";
             EXPECT_TRUE(var(d["waiting"], "깸").is_null());
             EXPECT_EQ(var(d["tapped"], "깸"), 1);
         }},
        {"HeldCtrlOnlyWhileAllowed", "held Ctrl skips only while \"빨리감기\" allows it",
         "macro 허용\n  call 빨리감기(허용=\"예\")\nend\nmacro 금지\n  call 빨리감기(허용=\"아니오\")\nend\n"
         "body\n  call 타이머(아이디=\"허용\", 매크로=\"허용\", 시간=1.5, 횟수=1)\n"
         "  call 타이머(아이디=\"금지\", 매크로=\"금지\", 시간=2.5, 횟수=1)\n"
         "  label 위\n  call 대화(내용=\"넘겨도 되는 줄\")\n  set 줄 = 줄 + 1\n  goto 위\nend\n",
         {keyAt(0.8, 14), keyAt(1.2, 14, false), dumpAt(1.9, "forbidden"), keyAt(2.2, 14), dumpAt(2.9, "allowed"),
          dumpAt(3.2, "withdrawn")},
         3.8,
         [](Dumps& d) {
             // Skipping is allowed from 2.0 s to 3.0 s. The first hold, 0.8 to 1.2 s, lies wholly
             // before that; the second starts at 2.2 s and is not released.
             EXPECT_TRUE(var(d["forbidden"], "줄").is_null()) << "held before it was allowed";
             ASSERT_TRUE(var(d["allowed"], "줄").is_number());
             // From 2.2 to 2.9 s there are 42 frames, about 21 lines at two frames each, so the
             // bound leaves ample room.
             EXPECT_GT(var(d["allowed"], "줄").get<double>(), 10) << "two frames a line";
             EXPECT_EQ(var(d["withdrawn"], "줄"), var(d["end"], "줄")) << "Ctrl still held, no longer allowed";
         }},
        {"SkipDialogWithNothingOpen", "\"대사넘김\" with nothing open does nothing",
         "macro 넘기기\n  call 대사넘김()\n  set 넘김 = 1\nend\n"
         "body\n  call 타이머(아이디=\"넘김\", 매크로=\"넘기기\", 시간=0.5, 횟수=1)\n  call 멈춤()\n  set 깸 = 1\nend\n",
         {}, 1.5,
         [](Dumps& d) {
             // Set after the call in the same macro, so it shows that the macro ran on past
             // "대사넘김".
             EXPECT_EQ(var(d["end"], "넘김"), 1);
             EXPECT_TRUE(var(d["end"], "깸").is_null()) << "the parked thread stays parked";
             for (const auto& t : d["end"]["threads"]) EXPECT_FALSE(t["failed"].get<bool>());
         }},
        {"BacklogLimitKeepsTheNewest", "\"백로그설정\" with only 로그갯수 3 keeps three lines",
         "body\n  call 빨리감기시작()\n" + sevenLines() + "  call 백로그설정(로그갯수=3)\n  call 빨리감기중단()\n"
         "  call 멈춤()\nend\n",
         {}, 8,
         [](Dumps& d) {
             // The limit is set once the seventh line has been shown but not yet stored. Six lines
             // are in the backlog then, and the newest three are 4 to 6, oldest first.
             std::vector<std::string> texts;
             for (const auto& e : d["end"]["backlog"]["entries"]) texts.push_back(e["text"]);
             EXPECT_EQ(texts, (std::vector<std::string>{"\n줄4", "\n줄5", "\n줄6"}));
         }},
    };
    return all;
}

class PlayerReadingScenario : public ReadingPlayerTest, public ::testing::WithParamInterface<std::size_t> {};

TEST_P(PlayerReadingScenario, PlaysAsTheReaderExpects) {
    const Scenario& s = scenarios()[GetParam()];
    SCOPED_TRACE(s.what);
    pack("#hbc 1\n" + s.scene);
    // A copy, because its dump names are replaced by paths while the loop further down still needs
    // the bare names.
    std::vector<json> input = s.input;
    for (auto& line : input)
        if (line.contains("dump")) line["dump"] = dir_.path(line["dump"].get<std::string>() + ".json");
    inputScript(input);
    PlayerResult r = run({"--input", dir_.path("input.jsonl"), "--time", std::to_string(s.seconds)});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    // The message says that a macro does not exist. Without this check, a misspelt command could
    // pass in a scene that expects nothing to happen.
    EXPECT_FALSE(r.contains("매크로가 존재하지 않습니다")) << r.err;
    Dumps dumps{{"end", r.dump}};
    for (const auto& line : s.input) {
        if (!line.contains("dump")) continue;
        const std::string name = line["dump"];
        // With exceptions turned off, an unreadable dump gives a discarded value, so the next line
        // fails with the dump's name instead of throwing.
        dumps[name] = json::parse(read(name + ".json"), nullptr, false);
        ASSERT_TRUE(dumps[name].is_object()) << name;
    }
    // The checks index the map by name, and a name the script never dumped would silently insert a
    // null entry, so the two must match.
    s.check(dumps);
}

INSTANTIATE_TEST_SUITE_P(Reading, PlayerReadingScenario, ::testing::Range<std::size_t>(0, scenarios().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) { return scenarios()[info.param].name; });

}  // namespace
