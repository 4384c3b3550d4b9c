// The two ending video scenes run by the machine, opened from a scene as a scene would open them:
// the video, the ending music at the player's music volume, and the return 135 s later.
#include <gtest/gtest.h>

#include "ScreenMachine.h"

namespace {

using EndingScenes = gametest::ScreenMachine;

TEST_F(EndingScenes, MusicAtTheMusicVolumeAndTheReturnAfter135Seconds) {
    for (const char* scene : {"엔딩.hbx", "엔딩2.hbx"}) {
        SCOPED_TRACE(scene);
        calls.clear();
        vm.assign("$bgm", vm::Value(0.4));
        vm.assign("돌아옴", vm::Value());
        const std::string opener = std::string("여는곳 ") + scene;
        memory[opener] = std::string("#hbc 1\nbody\n  call 스크립트(파일명=\"") + scene + "\")\n  set 돌아옴 = 1\nend\n";
        open(opener);
        ASSERT_TRUE(called("배경음")) << "no music";
        const gametest::Call music = callsOf("배경음").front();
        EXPECT_EQ(music.args.at("파일명"), "ed.mp3");
        EXPECT_EQ(music.args.at("볼륨"), "0.4");
        EXPECT_EQ(music.args.at("반복"), "아니오");
        EXPECT_EQ(music.args.at("시간"), "1");
        advance(134.9);
        EXPECT_EQ(var("돌아옴"), "nil");
        advance(0.2);
        EXPECT_EQ(var("돌아옴"), "1");
    }
}

}  // namespace
