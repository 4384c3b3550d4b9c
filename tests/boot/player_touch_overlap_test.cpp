// Two picture buttons of the same layer that partly overlap: a tap in the overlap goes to the one
// made later, however near the other one's centre it lands.
#include "PackedPictures.h"

using namespace playertest;

namespace {

TEST_F(PackedPicturesTest, ATapWhereTwoButtonsOverlapGoesToTheNewerOne) {
    // 100-point buttons centred at x 600 and 660: they overlap from 610 to 650.
    packGame("#hbc 1\nbody\n  set older = 0\n  set newer = 0\n"
             "  call 이미지(아이디=\"먼저\", 파일명=\"a.png\", 위치=\"600,360\", 북마크이동=\"older\")\n"
             "  call 이미지(아이디=\"나중\", 파일명=\"b.png\", 위치=\"660,360\", 북마크이동=\"newer\")\n"
             "  call 대기(시간=100)\n"
             "  label older\n  set older = older + 1\n  call 대기(시간=100)\n"
             "  label newer\n  set newer = newer + 1\n  call 대기(시간=100)\n"
             "end\n",
             {{"a.png", 100, 100, {220, 30, 30}}, {"b.png", 100, 100, {30, 200, 60}}});
    // 620 is 20 points from the older button's centre and 40 from the newer one's; 580 and 700
    // lie on one button only.
    inputScript({{{"t", 0.6}, {"tap", {620, 360}}},
                 {{"t", 0.8}, {"tap", {580, 360}}},
                 {{"t", 1.0}, {"tap", {700, 360}}}});
    PlayerResult r = run({"--time", "1.2", "--input", dir_.path("input.jsonl")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.dump["variables"]["newer"], 2) << r.dump["variables"].dump();
    EXPECT_EQ(r.dump["variables"]["older"], 1) << r.dump["variables"].dump();
}

}  // namespace
