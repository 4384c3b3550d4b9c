// Picture commands as the player shows them: a preloaded picture is on the screen in the step that
// shows it, and the sprite frames of "애니메이션" play their pass.
#include "PackedPictures.h"

using namespace playertest;

namespace {

constexpr Rgb kBlack{0, 0, 0}, kBlue{30, 60, 220}, kRed{220, 30, 30}, kGreen{30, 200, 60};

TEST_F(PackedPicturesTest, APreloadedPictureIsOnTheScreenInTheStepThatShowsIt) {
    // The screen is written by the scene itself, in the same step as the two commands, before the
    // frame that draws them; a picture still being decoded would leave it black.
    packGame("#hbc 1\nbody\n"
             "  call 이미지로딩(파일명=\"pre.png\")\n"
             "  call 이미지(아이디=\"그림\", 파일명=\"pre.png\")\n"
             "  call 스크린샷(파일명=\"shown.png\")\n"
             "  call 이미지(아이디=\"다른\", 파일명=\"other.png\", 위치=\"100,100\")\n"
             "  call 스크린샷(파일명=\"unloaded.png\")\n"
             "  call 대기(시간=100)\n"
             "end\n",
             {{"pre.png", 400, 400, kBlue}, {"other.png", 100, 100, kRed}});
    PlayerResult r = run({"--time", "0.6"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(pixel("writable/shown.png", 640, 360), kBlue);
    // A picture that was not preloaded still comes in the background: its node is placed, but
    // nothing is drawn of it yet.
    EXPECT_EQ(pixel("writable/unloaded.png", 640, 360), kBlue);
    EXPECT_EQ(pixel("writable/unloaded.png", 100, 100), kBlack);
}

TEST_F(PackedPicturesTest, SpriteFramesWithARepeatThatIsNoNumberPlayOnePass) {
    // The frames start once the node's own picture is there: they stop when its picture changes.
    packGame("#hbc 1\nbody\n"
             "  call 이미지(아이디=\"걷기\", 파일명=\"base.png\")\n"
             "  call 대기(시간=0.1)\n"
             "  call 애니메이션(아이디=\"걷기\", 타입=\"스프라이트\", 스프라이트=\"walk\", 시작=1, 끝=2, "
             "프레임시간=0.2, 반복=\"한번\")\n"
             "  call 대기(시간=100)\n"
             "end\n",
             {{"base.png", 200, 200, kBlue}, {"walk1.png", 200, 200, kRed}, {"walk2.png", 200, 200, kGreen}});
    // The scene starts at 0.5 s and the frames at 0.6 s: walk1 at 0.8 s, walk2 at 1 s, and then the
    // pass is over.
    inputScript({{{"t", 0.7}, {"screenshot", dir_.path("base.png")}},
                 {{"t", 0.9}, {"screenshot", dir_.path("walk1.png")}},
                 {{"t", 1.2}, {"screenshot", dir_.path("walk2.png")}},
                 {{"t", 1.8}, {"screenshot", dir_.path("after.png")}}});
    PlayerResult r = run({"--time", "1.9", "--input", dir_.path("input.jsonl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(r.contains("is not a number")) << r.err;
    EXPECT_EQ(pixel("base.png", 640, 360), kBlue);
    EXPECT_EQ(pixel("walk1.png", 640, 360), kRed);
    EXPECT_EQ(pixel("walk2.png", 640, 360), kGreen);
    EXPECT_EQ(pixel("after.png", 640, 360), kGreen) << "one pass ends on the last frame";
    EXPECT_TRUE(r.dump["timers"].empty()) << r.dump["timers"].dump();
}

TEST_F(PackedPicturesTest, PreloadsPastTheTextureBudgetAreEachOnTheScreenInTheStepThatShowsThem) {
    // Five full screens are more than twice the budget for textures no node shows. Pictures that
    // were not preloaded arrive meanwhile, and one is let go, so the budget is applied while the
    // preloads wait; each preload then replaces the last under the same id.
    const std::vector<Rgb> colours{{200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {40, 200, 200}};
    std::string scene = "#hbc 1\nbody\n";
    std::vector<Picture> pictures{{"other1.png", 1280, 720, {90, 90, 90}}, {"other2.png", 1280, 720, {120, 120, 120}},
                                  {"late.png", 1280, 720, {250, 250, 250}}};
    for (std::size_t i = 0; i < colours.size(); ++i) {
        const std::string name = "pre" + std::to_string(i) + ".png";
        pictures.push_back({name, 1280, 720, colours[i]});
        scene += "  call 이미지로딩(파일명=\"" + name + "\")\n";
    }
    scene += "  call 이미지(아이디=\"다른\", 파일명=\"other1.png\")\n"
             "  call 대기(시간=0.1)\n"
             "  call 삭제(아이디=\"다른\")\n"
             "  call 이미지(아이디=\"다른\", 파일명=\"other2.png\")\n"
             "  call 대기(시간=0.1)\n";
    for (std::size_t i = 0; i < colours.size(); ++i)
        scene += "  call 이미지(아이디=\"그림\", 파일명=\"pre" + std::to_string(i) + ".png\")\n"
                 "  call 스크린샷(파일명=\"shown" + std::to_string(i) + ".png\")\n"
                 "  call 대기(시간=0.1)\n";
    // Memory clean-up drops a preload not shown yet: it comes in the background again.
    scene += "  call 삭제(아이디=\"그림\")\n"
             "  call 삭제(아이디=\"다른\")\n"
             "  call 이미지로딩(파일명=\"late.png\")\n"
             "  call 메모리최적화()\n"
             "  call 이미지(아이디=\"늦은\", 파일명=\"late.png\")\n"
             "  call 스크린샷(파일명=\"dropped.png\")\n"
             "  call 대기(시간=0.1)\n"
             "  call 스크린샷(파일명=\"arrived.png\")\n"
             "  call 대기(시간=100)\n"
             "end\n";
    packGame(scene, pictures);
    PlayerResult r = run({"--time", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (std::size_t i = 0; i < colours.size(); ++i)
        EXPECT_EQ(pixel("writable/shown" + std::to_string(i) + ".png", 640, 360), colours[i]) << i;
    EXPECT_EQ(pixel("writable/dropped.png", 640, 360), kBlack);
    EXPECT_EQ(pixel("writable/arrived.png", 640, 360), (Rgb{250, 250, 250}));
}

}  // namespace
