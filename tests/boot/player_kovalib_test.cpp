// The game's replacement library in a game packed by the real packer: the title opens the game's
// own module "KovaLib.hbc" twice, and the player built with the game's library takes it into service.
#include <map>

#include "PlayerFixture.h"
#include "engine/image/Image.h"
#include "tools/RunProgram.h"

using namespace playertest;

namespace {

// Before the takeover: a failing "이미지수정", both text-window records edited, and a timer whose
// macro reaches the interface layer later. Between the two opens "대화" is edited again and a random
// number drawn; after them the interface nodes of each command.
const char* kTitle =
    "#hbc 1\n"
    "macro 이미지수정\n  handler HBX_IMAGEedit\nend\n"
    "macro 틱\n  call 텍스트(아이디=\"타이머글\", 텍스트=\"나\", GUI=\"예\")\nend\n"
    "body\n"
    "  call 이미지수정(아이디=\"앞\")\n"
    "  set 지나감 = 1\n"
    "  call 대사창수정(아이디=\"대화\", 행간=7)\n"
    "  call 대사창수정(아이디=\"다른창\", 행간=3)\n"
    "  call 타이머(아이디=\"t\", 매크로=\"틱\", 시간=0.5, 횟수=1)\n"
    "  call 스크립트(파일명=\"KovaLib.hbc\", 실행=\"아니오\")\n"
    "  set 첫수 = 랜덤(시작=0, 끝=1000000)\n"
    "  call 대사창수정(아이디=\"대화\", 행간=9)\n"
    "  call 스크립트(파일명=\"KovaLib.hbc\", 실행=\"아니오\")\n"
    "  set 둘수 = 랜덤(시작=0, 끝=1000000)\n"
    "  call 이미지(아이디=\"그림\", 파일명=\"a.png\", x=100, y=50, 크기=\"0.5,2\", 투명도=128, GUI=\"예\")\n"
    "  call 이미지수정(아이디=\"수정그림\", 파일명=\"a.png\", x=100, y=50, 크기=\"0.5,2\", 투명도=128, GUI=\"예\")\n"
    "  call 이미지수정(아이디=\"뒤\", 파일명=\"image/없는그림.png\")\n"
    "  call 텍스트(아이디=\"글\", 텍스트=\"가\", GUI=\"예\")\n"
    "  call 터치영역(아이디=\"영역\", 크기=\"10,10\", GUI=\"예\")\n"
    "  call 입력필드(아이디=\"필드\", GUI=\"예\")\n"
    "  call 대기(시간=1)\n"
    "  set 끝 = 1\n"
    "  call 게임종료()\n"
    "end\n";

class PlayerKovaLibTest : public PlayerTest {
protected:
    void pack() {
        write("source/pack.json", "{}");
        write("source/screens/메인.hbx", kTitle);
        engine::Image picture{16, 8, std::vector<uint8_t>(16 * 8 * 4, 180)};
        const std::vector<uint8_t> png = engine::encodePng(picture);
        write("source/image/a.png", std::string(png.begin(), png.end()));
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

    PlayerResult r = run({"--time", "20", "--seed", "5"});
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
    EXPECT_FALSE(r.contains("is not loaded")) << r.err;
    EXPECT_FALSE(r.contains("KovaLib.hbc")) << "the module was found and opened: " << r.err;

    std::map<std::string, json> nodes, layers;
    for (const auto& n : r.dump["nodes"]) nodes[n["id"]] = n;
    for (const auto& n : r.dump["layers"]) layers[n["id"]] = n;
    struct Layer {
        const char* id;
        double z;
    };
    const Layer expected[] = {
        {"그림", 99},            // "이미지"
        {"수정그림", 999999},    // "이미지수정"
        {"글", 99999999},        // "텍스트"
        {"영역", 99},            // "터치영역"
        {"필드", 9999999},       // "입력필드": its node class's, as in the engine's library
        {"타이머글", 99999999},  // "텍스트" from a timer installed before the takeover
    };
    for (const auto& e : expected) {
        ASSERT_TRUE(layers.count(e.id)) << e.id << ": " << r.dump["layers"].dump() << r.err;
        EXPECT_EQ(layers[e.id]["z"], e.z) << e.id;
        EXPECT_EQ(layers[e.id]["touchPriority"], 60000) << e.id;
    }
    // "이미지수정" is "이미지" but for its z order.
    json image = nodes["그림"], edit = nodes["수정그림"];
    ASSERT_EQ(image["picture"], "a.png") << image.dump();
    image.erase("id");
    edit.erase("id");
    EXPECT_EQ(edit, image);

    // Both opens put the default "대화" back; another id keeps its edit.
    const json& configs = r.dump["dialogConfigs"];
    ASSERT_TRUE(configs.contains("대화") && configs.contains("다른창")) << configs.dump();
    EXPECT_EQ(configs["대화"].value("lineGap", -1.0), 0) << configs["대화"].dump();
    EXPECT_EQ(configs["다른창"].value("lineGap", -1.0), 3) << configs["다른창"].dump();
    // The second open did not take over again: the random source was not seeded again.
    EXPECT_NE(v["둘수"], v["첫수"]);
}

}  // namespace
