// The player with its command library, on a game packed by the real packer with the standard macro
// module.
#include <cmath>

#include "PlayerFixture.h"
#include "tools/RunProgram.h"

using namespace playertest;

namespace {

// A timer ticking three times, a variable trigger, a value set through "변수", the environment, a
// wait in game time and the end of the game by "게임종료".
const char* kTitle =
    "#hbc 1\n"
    "macro 틱\n  set 틱수 = 틱수 + 1\nend\n"
    "macro 봄\n  set 본값 = 점수\n  set 본이름 = 변수트리거.변수이름\nend\n"
    "body\n"
    "  set 틱수 = 0\n"
    "  set 익스포트 = 현재환경(종류=\"익스포트\")\n"
    "  call 변수트리거(아이디=\"t\", 변수이름=\"점수\", 매크로=\"봄\")\n"
    "  call 타이머(아이디=\"틱\", 매크로=\"틱\", 시간=1, 횟수=3)\n"
    "  set 돌려받음 = 변수(아이디=\"점수\", 값=7)\n"
    "  call 대기(시간=4.5)\n"
    "  set 깼음 = 1\n"
    "  call 게임종료()\n"
    "  set 끝난뒤 = 1\n"
    "  call 대기(시간=30)\n"
    "end\n";

// Every command of the frame, flow, hook, value and settings families once, through the packaged
// macro module: the results are left in variables, the key hook (the drag's touch, then a key) and
// the gesture are answered by the input script until a timer removes them and blocks the new key
// hook, and the last command ends the game.
const char* kEveryCommand = R"(#hbc 1
macro 틱
  set 틱수 = 틱수 + 1
end
macro 키
  set 키횟수 = 키횟수 + 1
  set 키값 = 키입력.값
  set 키누름 = 키입력.누름
end
macro 몸짓
  set 몸짓타입 = 터치제스처.터치타입
end
macro 봄
  set 본값 = 점수
end
macro 남의
  set 경로 = 경로 + "x"
  label 남의표
  set 경로 = 경로 + "남"
end
macro 정리
  call 키입력해제(아이디="k")
  call 터치제스처해제(아이디="g")
  call 변수트리거해제(아이디="t")
  set 점수 = 9
  call 키입력(아이디="k2", 매크로="키")
  call 이전키입력막기(아이디="막")
end
macro 주차
  call 멈춤()
  set 주차뒤 = 1
end
body
  call 기본값(매크로명="문자열일부", 인자명="길이", 값=3)
  set 잘림 = 문자열일부(문자열="abcdef", 시작=2)
  call 기본값해제(매크로명="문자열일부", 인자명="길이")
  set 다시 = 문자열일부(문자열="abcdef", 시작=2)
  set 경로 = ""
  call 북마크이동(북마크="남의표")
  set 경로 = 경로 + "뒤"
  call 변수트리거(아이디="t", 변수이름="점수", 매크로="봄")
  call 키입력(아이디="k", 매크로="키")
  call 터치제스처(아이디="g", 매크로명="몸짓")
  call 타이머(아이디="틱", 매크로="틱", 시간=1, 횟수=3)
  call 타이머(아이디="멈출", 매크로="틱", 시간=0.5)
  call 타이머종료(아이디="멈출")
  call 타이머(아이디="주차", 매크로="주차", 시간=0, 횟수=1)
  call 타이머(아이디="정리", 매크로="정리", 시간=3, 횟수=1)
  set 돌려받음 = 변수(아이디="점수", 값=7)
  set 수 = 수변환(값="3.7")
  set 버림 = 소수점버림(수=4.7)
  set 올림 = 반올림(수=2.5)
  set 타입 = 타입체크(변수명="잘림")
  set 제이슨 = 제이슨파싱(원문="{\"a\": {\"b\": 5}}", 키="a/b")
  set 셀 = 엑셀(파일명="표.json", 행=1, 열=0)
  set 뽑음 = 랜덤(시작=4.5, 끝=9)
  set 초 = 시간정보(타입="현재초")
  set 모바일 = 현재환경(종류="모바일")
  set 체제 = 현재환경(종류="운영체제")
  set $기록 = $기록 + 1
  call 저장변수적용()
  call 전체화면전환(전체화면="예")
  call 대기(시간=4.5)
  set 깼음 = 1
  call 게임종료()
  set 끝난뒤 = 1
  call 대기(시간=30)
end
)";

class PlayerCommandsTest : public PlayerTest {
protected:
    // Packs a game folder holding the title scene into game(), as build.sh does.
    void pack(const std::string& titleScene) {
        write("source/pack.json", "{}");
        write("source/screens/메인.hbx", titleScene);
        auto packed = toolstest::runProgram(KOVA_PACK, {"--libdef", KOVA_LIBDEF_MODULE, dir_.path("source"), game()});
        ASSERT_EQ(packed.status, 0) << packed.err;
    }
};

}  // namespace

TEST_F(PlayerCommandsTest, TheTitleSceneRunsCommandsThroughThePackagedMacroModule) {
    pack(kTitle);
    PlayerResult r = run({"--time", "20"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    const json& v = r.dump["variables"];
    EXPECT_EQ(v["익스포트"], 1);
    EXPECT_EQ(v["돌려받음"], 7);
    EXPECT_EQ(v["본값"], 7);
    EXPECT_EQ(v["본이름"], "점수");
    EXPECT_EQ(v["틱수"], 3);
    EXPECT_EQ(v["깼음"], 1);
    EXPECT_FALSE(r.contains("trial commands")) << r.err;
    // The library's two text-window records reached the window whole.
    EXPECT_FALSE(r.contains("text window record")) << r.err;
    // "게임종료" ends the frame loop after its frame, long before the time limit.
    EXPECT_LT(r.dump["time"].get<double>(), 6.0);
}

TEST_F(PlayerCommandsTest, ThePackedMacroModuleHasItsManifestEntry) {
    pack(kTitle);
    json files = json::parse(read("game/src/files.json"));
    ASSERT_TRUE(files.contains("module/libdef.hbx")) << files.dump();
    std::string packaged = files["module/libdef.hbx"];
    std::ifstream source(KOVA_LIBDEF_MODULE, std::ios::binary);
    EXPECT_EQ(read("game/src/" + packaged), std::string(std::istreambuf_iterator<char>(source), {}));
}

TEST_F(PlayerCommandsTest, EveryCommandOfTheseFamiliesRunsInThePackedGameToItsEnd) {
    write("source/etc/표.json", R"({"primary": "인물", "인물": {"1": {"0": "하나"}}})");
    pack(kEveryCommand);
    inputScript({
        {{"t", 1.0}, {"drag", {{900, 300}, {800, 300}, {700, 300}, {600, 300}, {500, 300}, {400, 300}}}},
        {{"t", 1.5}, {"key", 59}},
        {{"t", 1.7}, {"keyup", 59}},
        // After the hooks are removed and the new one is blocked: nothing answers.
        {{"t", 4.0}, {"key", 59}},
        {{"t", 4.1}, {"drag", {{400, 300}, {500, 300}, {600, 300}, {700, 300}, {800, 300}, {900, 300}}}},
    });
    const std::vector<std::string> args = {"--time", "20", "--seed", "7", "--clock", "1424405902", "--input",
                                           dir_.path("input.jsonl")};
    PlayerResult r = run(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    const json& v = r.dump["variables"];
    const std::pair<const char*, json> expected[] = {
        {"잘림", "bcd"},      {"다시", "bcdef"},   {"경로", "남뒤"},  {"본값", 7},       {"돌려받음", 7},
        {"키횟수", 4},        {"키값", 59},        {"키누름", 0},     {"몸짓타입", "왼쪽"}, {"틱수", 3},
        {"수", 3.7},          {"버림", 4},         {"올림", 3},       {"타입", "문자열"}, {"제이슨", 5},
        {"셀", "하나"},       {"초", 1424405902},  {"모바일", 0},     {"체제", "알수없음"}, {"$기록", 1},
        {"깼음", 1},
    };
    for (const auto& [name, value] : expected) EXPECT_EQ(v[name], value) << name;
    ASSERT_TRUE(v["뽑음"].is_number());
    const double drawn = v["뽑음"];
    EXPECT_EQ(drawn, std::floor(drawn));
    EXPECT_GE(drawn, 4);
    EXPECT_LE(drawn, 9);
    // "게임종료" ends the frame loop after its frame: the thread goes on to its next wait, no further.
    EXPECT_EQ(v["끝난뒤"], 1);
    EXPECT_LT(r.dump["time"].get<double>(), 6.0);

    // The timer's thread parked by 멈춤 inside its macro, and nothing resumed it.
    EXPECT_FALSE(v.contains("주차뒤"));
    int parked = 0;
    for (const json& t : r.dump["threads"])
        if (t["at"].is_object() && t["at"]["macro"] == "주차" && !t["running"].get<bool>()) ++parked;
    EXPECT_EQ(parked, 1) << r.dump["threads"].dump();

    // What it wrote to the writable folder: the persistent variable, and the full-screen choice with
    // which the next start opens.
    EXPECT_EQ(json::parse(read("writable/UserDefault.data"))["$기록"], 1);
    EXPECT_EQ(json::parse(read("writable/UserSettings.data")), (json{{"fullscreen", true}}));
    EXPECT_EQ(r.dump["window"]["fullscreen"], false);
    PlayerResult again = run(args);
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.dump["globals"]["_FULLSCREEN"], true);
    EXPECT_EQ(again.dump["window"]["fullscreen"], true);
    EXPECT_EQ(again.dump["variables"]["$기록"], 2);
    EXPECT_EQ(again.dump["variables"]["깼음"], 1);
}
