// A node that "삭제" takes down through an effect: while it fades it answers no tap, and the taps
// that land on it reach nothing beneath either; once it is gone the node beneath takes them.
#include "DisplayCommandFixture.h"

namespace {

class LeavingNode : public commandtest::DisplayCommandTest {
protected:
    void SetUp() override {
        DisplayCommandTest::SetUp();
        module("taps.hbx",
               "macro 탭\n"
               "  label 위\n  set 위수 = 위수 + 1\n  return 0\n"
               "  label 아래\n  set 아래수 = 아래수 + 1\n  return 0\n"
               "end\n");
        vm().OpenHBX("taps.hbx");
    }
};

TEST_F(LeavingNode, AFadingTargetTakesTapsWithoutAnswering) {
    for (const char* kind : {"터치영역", "이미지"}) {
        SCOPED_TRACE(kind);
        if (std::string(kind) == "터치영역") {
            runBody("  call 터치영역(아이디=\"아래\", 위치=\"100,400\", 크기=\"200,200\", 북마크이동=\"아래\")\n"
                    "  call 터치영역(아이디=\"위\", 위치=\"100,400\", 크기=\"200,200\", 북마크이동=\"위\")\n");
        } else {
            picture("p.png", apitest::kRed, 200, 200);
            runBody("  call 이미지(아이디=\"아래\", 파일명=\"p.png\", 위치=\"200,300\", 북마크이동=\"아래\")\n"
                    "  call 이미지(아이디=\"위\", 파일명=\"p.png\", 위치=\"200,300\", 북마크이동=\"위\")\n");
            settle();
        }
        vm().assign("위수", 0.0);
        vm().assign("아래수", 0.0);
        tap(200, 300);
        ASSERT_EQ(num("위수"), 1);
        runBody("  call 삭제(아이디=\"위\", 효과=\"페이드\", 효과시간=0.5)\n");
        tap(200, 300);
        frames(2);
        EXPECT_EQ(num("위수"), 1) << "the fading node answered";
        EXPECT_EQ(num("아래수"), 0);
        frames(40);
        tap(200, 300);
        EXPECT_EQ(num("위수"), 1);
        EXPECT_EQ(num("아래수"), 1);
        runBody("  call 삭제(아이디=\"아래\")\n");
    }
}

}  // namespace
