// Picture commands as the player shows them: a preloaded picture is on the screen in the step that
// shows it.
#include "PackedPictures.h"

using namespace playertest;

namespace {

constexpr Rgb kBlack{0, 0, 0}, kBlue{30, 60, 220}, kRed{220, 30, 30};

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

}  // namespace
