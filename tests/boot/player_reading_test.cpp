// A packed scene that plays a few lines with music and an effect through the headless runner, its
// taps coming from the input script. The player runs in this process with the engine's command
// library as its part.
#include <cstdlib>
#include <variant>

#include "LogCapture.h"
#include "ReadingPlayer.h"
#include "boot/Player.h"
#include "boot/PlayerCommands.h"
#include "boot/PlayerOptions.h"

using namespace playertest;

namespace {

const char* kScene =
    "#hbc 1\n"
    "body\n"
    "  call 배경음(파일명=\"theme.wav\", 시간=1)\n"
    "  call 효과음(아이디=\"딸깍\", 파일명=\"btn.wav\")\n"
    "  call 대화(이름=\"민아\", 내용=\"첫 줄이에요\")\n"
    "  set 줄 = 1\n"
    "  call 대화(내용=\"둘째 <강조>줄\")\n"
    "  set 줄 = 2\n"
    "  call 클릭대기(대기시간=1)\n"
    "  set 줄 = 3\n"
    "  call 효과음끄기(아이디=\"딸깍\", 시간=0.2)\n"
    "  call 독백(내용=\"끝\")\n"
    "  set 줄 = 4\n"
    "  call 배경음끄기(시간=0.5)\n"
    "  call 대기(시간=30)\n"
    "end\n";

// Lines read one after another while skipping with the held Ctrl is allowed.
const char* kSkipScene =
    "#hbc 1\n"
    "body\n"
    "  call 빨리감기(허용=\"예\")\n"
    "  label 위\n"
    "  call 대화(이름=\"민아\", 내용=\"넘겨도 되는 줄\")\n"
    "  set 줄 = 줄 + 1\n"
    "  goto 위\n"
    "end\n";

class PlayerReadingTest : public ReadingPlayerTest {
protected:
    void pack(const char* scene = kScene) { ReadingPlayerTest::pack(scene); }
    // The headless runner on fixed steps with the engine's command library; its exit status.
    int play(std::vector<std::string> args) {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::vector<std::string> all{"kova", "--game", game(), "--writable", writable(), "--headless", "--fixed-step",
                                     "--dump", dir_.path("dump.json")};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        auto parsed = boot::parsePlayerOptions(static_cast<int>(argv.size()), argv.data());
        if (!std::holds_alternative<boot::PlayerOptions>(parsed)) return -1;
        boot::Player::Parts parts;
        parts.library = boot::makePlayerCommands();
        boot::Player player(std::move(std::get<boot::PlayerOptions>(parsed)), std::move(parts));
        if (!player.start()) return 1;
        return player.run();
    }
};

}  // namespace

TEST_F(PlayerReadingTest, LinesPlayWithSoundAndAdvanceByTaps) {
    pack();
    inputScript({{{"t", 1.5}, {"tap", {400, 300}}},
                 {{"t", 2.5}, {"tap", {400, 300}}},
                 {{"t", 3.0}, {"dump", dir_.path("mid.json")}},
                 {{"t", 5.0}, {"tap", {400, 300}}},
                 {{"t", 5.5}, {"tap", {400, 300}}}});
    testing_support::LogCapture log;
    ASSERT_EQ(play({"--input", dir_.path("input.jsonl"), "--time", "7"}), 0);
    EXPECT_FALSE(log.contains("cannot play")) << "the music and the effect played";
    EXPECT_FALSE(log.contains("nil value")) << "every command had its handler";
    EXPECT_TRUE(log.contains("HobXVM:Awake")) << "the log reached the capture";
    auto end = json::parse(read("dump.json"), nullptr, false);
    ASSERT_TRUE(end.is_object());
    EXPECT_EQ(end["variables"]["줄"], 4);

    auto mid = json::parse(read("mid.json"), nullptr, false);
    ASSERT_TRUE(mid.is_object());
    EXPECT_EQ(mid["variables"]["줄"], 2) << "the click wait holds the thread";
    bool clickWait = false;
    for (const auto& n : mid["nodes"]) clickWait = clickWait || n["id"] == "ClickWait";
    EXPECT_TRUE(clickWait);
    ASSERT_TRUE(mid["music"].is_object());
    EXPECT_EQ(mid["music"]["file"], "theme.wav");
    EXPECT_NEAR(mid["music"]["level"].get<double>(), 1, 1e-6) << "faded in over the first second";
    ASSERT_EQ(mid["sounds"].size(), 1u);
    EXPECT_EQ(mid["sounds"][0]["id"], "딸깍");

    EXPECT_TRUE(end["music"].is_null()) << "faded out and stopped";
    EXPECT_TRUE(end["sounds"].empty()) << "the effect faded out and left the registry";
}

TEST_F(PlayerReadingTest, HeldCtrlSkipsAStepAFrameWhileItIsHeld) {
    pack(kSkipScene);
    inputScript({{{"t", 1.0}, {"key", 14}}, {{"t", 1.5}, {"keyup", 14}}});
    ASSERT_EQ(play({"--input", dir_.path("input.jsonl"), "--time", "3"}), 0);
    auto end = json::parse(read("dump.json"), nullptr, false);
    ASSERT_TRUE(end.is_object());
    // Half a second held: 30 frames, two steps (complete, go on) a line.
    EXPECT_NEAR(end["variables"]["줄"].get<double>(), 15, 1);
}
