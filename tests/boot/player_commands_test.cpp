// The player with its command library, on a game packed by the real packer with the standard macro
// module.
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
