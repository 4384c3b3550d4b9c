// The game's replacement library in a game packed by the real packer: the title opens the game's
// own module "KovaLib.hbc" twice, and the player built with the game's library takes it into service.
#include <map>

#include "PlayerFixture.h"
#include "tools/RunProgram.h"

using namespace playertest;

namespace {

const char* kTitle =
    "#hbc 1\n"
    "macro 이미지수정\n  handler HBX_IMAGEedit\nend\n"
    "body\n"
    "  call 이미지수정(아이디=\"앞\")\n"
    "  set 지나감 = 1\n"
    "  call 스크립트(파일명=\"KovaLib.hbc\", 실행=\"아니오\")\n"
    "  call 스크립트(파일명=\"KovaLib.hbc\", 실행=\"아니오\")\n"
    "  call 이미지수정(아이디=\"뒤\", 파일명=\"image/없는그림.png\")\n"
    "  call 텍스트(아이디=\"글\", 텍스트=\"가\", GUI=\"예\")\n"
    "  call 터치영역(아이디=\"영역\", 크기=\"10,10\", GUI=\"예\")\n"
    "  set 끝 = 1\n"
    "  call 게임종료()\n"
    "end\n";

class PlayerKovaLibTest : public PlayerTest {
protected:
    void pack() {
        write("source/pack.json", "{}");
        write("source/screens/메인.hbx", kTitle);
        std::ifstream module(std::string(KOVA_SOURCE_DIR) + "/game/module/KovaLib.hbc", std::ios::binary);
        write("source/module/KovaLib.hbc", std::string(std::istreambuf_iterator<char>(module), {}));
        auto packed = toolstest::runProgram(KOVA_PACK, {"--libdef", KOVA_LIBDEF_MODULE, dir_.path("source"), game()});
        ASSERT_EQ(packed.status, 0) << packed.err;
    }
};

TEST_F(PlayerKovaLibTest, TheTitleOpensTheGamesLibraryWhichThePlayerTakesIntoService) {
    pack();
    json files = json::parse(read("game/src/files.json"));
    ASSERT_TRUE(files.contains("module/KovaLib.hbc")) << files.dump();

    PlayerResult r = run({"--time", "20"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.dump.is_object()) << r.err;
    const json& v = r.dump["variables"];
    const std::string unbound = "attempt to call a nil value (global 'HBX_IMAGEedit')";
    ASSERT_TRUE(r.contains(unbound)) << r.err;
    EXPECT_EQ(r.err.find(unbound, r.err.find(unbound) + 1), std::string::npos) << "after the takeover the name is bound";
    EXPECT_TRUE(r.contains("no picture 'image/없는그림.png'")) << "the game's image handler ran: " << r.err;
    EXPECT_EQ(v["지나감"], 1) << "the failed call was printed and the title went on";
    EXPECT_EQ(v["끝"], 1);
    EXPECT_FALSE(r.contains("which this player does not have")) << r.err;
    std::map<std::string, json> nodes;
    for (const auto& n : r.dump["layers"]) nodes[n["id"]] = n;
    ASSERT_TRUE(nodes.count("글") && nodes.count("영역")) << r.dump["layers"].dump();
    EXPECT_EQ(nodes["글"]["z"], 99999999) << "the game's interface texts";
    EXPECT_EQ(nodes["영역"]["z"], 99) << "the game's interface touch areas";
    EXPECT_EQ(nodes["글"]["touchPriority"], 60000);
    EXPECT_FALSE(r.contains("is not loaded")) << r.err;
    EXPECT_FALSE(r.contains("KovaLib.hbc")) << "the module was found and opened: " << r.err;
}

}  // namespace
