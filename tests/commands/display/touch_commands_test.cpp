// "터치영역" and "이전터치막기" with real touches through the Api's input dispatcher: which taps a
// rectangle takes, the touch order, and the blocker's hold on earlier targets and gesture hooks.
#include <string>
#include <vector>

#include "DisplayCommandFixture.h"
#include "api/HandlerKinds.h"
#include "api/Scene.h"
#include "api/nodes/ColorLayer.h"

namespace {

using apitest::kRed;

// Runs script commands that make touch areas, image buttons, blockers and gesture hooks, sends
// taps, swipes and pinches through the input dispatcher, and reads back what the scripts recorded.
// SetUp loads two macros: a touched target jumps to a label of the first, which raises 영역수 or
// appends one letter to 순서, and a gesture starts the second, which raises 몸짓수. These variables
// keep their values for the length of a test, so the expected numbers and letters add up from step
// to step. Positions have y growing downwards.
class TouchCommands : public commandtest::DisplayCommandTest {
protected:
    void SetUp() override {
        DisplayCommandTest::SetUp();
        module("taps.hbx",
               "macro 탭\n"
               "  label 영역\n  set 영역수 = 영역수 + 1\n  return 0\n"
               "  label 가\n  set 순서 = 순서 + \"가\"\n  return 0\n"
               "  label 나\n  set 순서 = 순서 + \"나\"\n  return 0\n"
               "  label 다\n  set 순서 = 순서 + \"다\"\n  return 0\n"
               "end\n"
               "macro 몸짓\n  set 몸짓수 = 몸짓수 + 1\n  set 타입 = 터치제스처.터치타입\nend\n");
        vm().OpenHBX("taps.hbx");
        // An unset variable reads 0 in a script, so the order starts as text for the letters to be
        // joined to, and the expected orders begin with the same bar.
        vm().assign("순서", "|");
    }
    // A swipe to the right in design pixels, then the frames that follow it.
    void swipe() {
        auto& in = api().input();
        in.dispatchTouches(engine::TouchPhase::Began, {{0, 100, 360}});
        in.dispatchTouches(engine::TouchPhase::Moved, {{0, 300, 360}});
        in.dispatchTouches(engine::TouchPhase::Ended, {{0, 300, 360}});
        frames(2);
    }
    // Two fingers 200 pixels apart closing to 50.
    void pinch() {
        auto& in = api().input();
        in.dispatchTouches(engine::TouchPhase::Began, {{0, 540, 360}, {1, 740, 360}});
        in.dispatchTouches(engine::TouchPhase::Moved, {{0, 615, 360}, {1, 665, 360}});
        in.dispatchTouches(engine::TouchPhase::Ended, {{0, 615, 360}, {1, 665, 360}});
        frames(2);
    }
    std::string order() const { return var("순서").toText(); }
};

// 위치 names the lower left corner, so 100,400 with a size of 200,100 covers x from 100 to 300 and y
// from 300 to 400. The edges themselves are outside: taps at x 101 and 299 count, taps at 100 and
// 300 do not.
TEST_F(TouchCommands, ATouchAreaTakesTapsStrictlyInsideItsRectangleFromTheLowerLeftCorner) {
    runBody("  call 터치영역(아이디=\"a\", 위치=\"100,400\", 크기=\"200,100\", 북마크이동=\"영역\")\n");
    auto area = node<kova::ColorLayer>("a");
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->color, (std::array<double, 3>{225, 30, 30}));
    EXPECT_EQ(area->opacity, 0);
    EXPECT_EQ(area->touchKinds.up, "areaLink");
    struct Case {
        double x, y;
        bool inside;
    } cases[] = {
        {150, 350, true},  {101, 301, true},  {299, 399, true},  {100, 350, false}, {300, 350, false},
        {150, 300, false}, {150, 400, false}, {50, 350, false},  {150, 450, false},
    };
    double taken = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        tap(c.x, c.y);
        taken += c.inside ? 1 : 0;
        EXPECT_EQ(num("영역수"), taken);
    }
    // Nothing is drawn.
    EXPECT_TRUE(apitest::near(at(snapshot(), 150, 350), apitest::kBlack));
}

// An x or y argument sets 위치 aside as a whole: x 50 with 위치 100,400 gives the corner (50, 0), not
// (50, 400). A half that is missing or no number becomes 0 while the other is kept, so abc,400
// gives (0, 400) and a size of 10 has height 0.
TEST_F(TouchCommands, CornerAndSizeArguments) {
    struct Case {
        const char* args;
        std::pair<double, double> corner, size;
    } cases[] = {
        {"x=\"50\", 위치=\"100,400\", 크기=\"10,20\"", {50, 0}, {10, 20}},
        {"y=30, 위치=\"100,400\", 크기=\"10\"", {0, 30}, {10, 0}},
        {"위치=\"abc,400\", 크기=\"x,5\"", {0, 400}, {0, 5}},
        {"위치=\"화면중앙\"", {0, 0}, {0, 0}},  // no keywords
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        runBody("  call 터치영역(아이디=\"a\", " + std::string(c.args) + ")\n");
        auto area = node<kova::ColorLayer>("a");
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->position(), c.corner);
        EXPECT_EQ(area->width, c.size.first);
        EXPECT_EQ(area->height, c.size.second);
    }
    // A corner at (50, 0) puts the rectangle above the screen.
    runBody("  call 터치영역(아이디=\"a\", x=\"50\", 위치=\"100,400\", 크기=\"200,100\", 북마크이동=\"영역\")\n");
    tap(100, 1);
    EXPECT_EQ(num("영역수"), 0);
}

TEST_F(TouchCommands, OverlappingAreasGoByPriorityThenTheLaterRegistration) {
    // The GUI area is made first and would come last by registration alone; its priority gives it
    // the first tap. Each deletion then lets the same point reach the next area.
    runBody("  call 터치영역(아이디=\"gui\", 위치=\"0,720\", 크기=\"1280,720\", 북마크이동=\"가\", GUI=\"예\")\n"
            "  call 터치영역(아이디=\"early\", 위치=\"0,720\", 크기=\"1280,720\", 북마크이동=\"나\")\n"
            "  call 터치영역(아이디=\"late\", 위치=\"0,720\", 크기=\"1280,720\", 북마크이동=\"다\")\n");
    EXPECT_EQ(node("gui")->zOrder, 9999999);
    EXPECT_EQ(node("gui")->touchPriority, 60000);
    tap(640, 360);
    runBody("  call 삭제(아이디=\"gui\")\n");
    tap(640, 360);
    runBody("  call 삭제(아이디=\"late\")\n");
    tap(640, 360);
    EXPECT_EQ(order(), "|가다나");
}

// An image's position is its centre, so exit covers x 1140 to 1198 and close 1169 to 1227. Taps at
// 1145 and 1160 touch exit alone, 1172 to 1195 touch both and go to close, and 1220 touches close
// alone.
TEST_F(TouchCommands, OfTheDrawersOverlappingButtonsATapInTheOverlapGoesToTheOneMadeLater) {
    // The exit and close buttons of the drawer, 58 pixels wide, overlapping by 29 (1169 to 1198).
    picture("btn58.png", kRed, 58, 58);
    api().IMAGES.set("image/btn58.png", {58, 58});
    runBody("  call 이미지(아이디=\"exit\", 파일명=\"btn58.png\", 위치=\"1169,645\", 북마크이동=\"가\")\n"
            "  call 이미지(아이디=\"close\", 파일명=\"btn58.png\", 위치=\"1198,645\", 북마크이동=\"나\")\n");
    struct Case {
        double x;
        const char* taken;
    } cases[] = {{1145, "가"}, {1160, "가"}, {1172, "나"}, {1183, "나"}, {1195, "나"}, {1220, "나"}};
    std::string expected = "|";
    for (const Case& c : cases) {
        tap(c.x, 640);
        expected += c.taken;
        EXPECT_EQ(order(), expected) << c.x;
    }
}

TEST_F(TouchCommands, ABlockerSilencesEveryTargetMadeBeforeItUntilItLeaves) {
    picture("btn.png", kRed, 100, 100);
    api().IMAGES.set("image/btn.png", {100, 100});
    // The GUI button is silenced like the plain area, because the blocker holds back what was made
    // before it; only the image made after it answers.
    runBody("  call 이미지(아이디=\"guibtn\", 파일명=\"btn.png\", 위치=\"100,100\", 북마크이동=\"가\", GUI=\"예\")\n"
            "  call 터치영역(아이디=\"area\", 위치=\"300,150\", 크기=\"100,100\", 북마크이동=\"나\")\n"
            "  call 이전터치막기(아이디=\"막\")\n"
            "  call 이미지(아이디=\"after\", 파일명=\"btn.png\", 위치=\"600,100\", 북마크이동=\"다\")\n");
    auto blocker = node("막");
    ASSERT_NE(blocker, nullptr);
    EXPECT_TRUE(blocker->perfectPriority.value_or(false));
    EXPECT_EQ(blocker->touchKinds.up, "swallow");
    tap(100, 100);
    tap(350, 100);
    tap(600, 100);
    tap(1, 1);
    tap(1279, 719);
    EXPECT_EQ(order(), "|다");
    runBody("  call 삭제(아이디=\"막\")\n");
    tap(100, 100);
    tap(350, 100);
    tap(600, 100);
    EXPECT_EQ(order(), "|다가나다");
}

// A gesture hook keeps the newest blocker's id in stop and the older ones in earlierStops. A
// leaving blocker takes away its own id only, and the hook plays again once none is left. Here A
// gives stop A, B gives stop B with A behind it, and B leaving brings A back to stop.
TEST_F(TouchCommands, AGestureHookPlaysOnlyOnceEveryBlockerThatHeldItHasLeft) {
    runBody("  call 터치제스처(아이디=\"g\", 매크로명=\"몸짓\")\n");
    swipe();
    EXPECT_EQ(num("몸짓수"), 1);
    runBody("  call 이전터치막기(아이디=\"A\")\n");
    swipe();
    EXPECT_EQ(num("몸짓수"), 1);
    runBody("  call 이전터치막기(아이디=\"B\")\n  call 터치제스처(아이디=\"later\", 매크로명=\"몸짓\")\n");
    swipe();
    EXPECT_EQ(num("몸짓수"), 2);  // a hook registered after the blockers is not paused
    auto g = api().scene()->touchGestures.find("g");
    EXPECT_EQ(g->stop, vm::Value("B"));
    EXPECT_EQ(g->earlierStops, std::vector<vm::Value>{vm::Value("A")});
    // With later gone, g is the only hook that can raise 몸짓수, so the counts from here on speak for
    // g alone.
    runBody("  call 터치제스처해제(아이디=\"later\")\n  call 삭제(아이디=\"B\")\n");
    EXPECT_NE(node("A"), nullptr);
    swipe();
    EXPECT_EQ(num("몸짓수"), 2) << "A still stands";
    EXPECT_EQ(g->stop, vm::Value("A"));
    runBody("  call 이전터치막기(아이디=\"A\")\n");  // replaces A: the old one releases, the new one holds
    swipe();
    EXPECT_EQ(num("몸짓수"), 2);
    EXPECT_TRUE(g->earlierStops.empty());
    runBody("  call 삭제(아이디=\"A\")\n");
    swipe();
    EXPECT_EQ(num("몸짓수"), 3);

    // An older blocker leaving first takes only its own hold away.
    runBody("  call 이전터치막기(아이디=\"C\")\n  call 이전터치막기(아이디=\"D\")\n  call 삭제(아이디=\"C\")\n");
    swipe();
    EXPECT_EQ(num("몸짓수"), 3);
    runBody("  call 삭제(아이디=\"D\")\n");
    swipe();
    EXPECT_EQ(num("몸짓수"), 4);
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(TouchCommands, ThePinchSaveWaitsForTheDrawerWhenAnExitPromptOverItIsAnsweredNo) {
    runBody("  call 터치제스처(아이디=\"saveges\", 매크로명=\"몸짓\")\n"
            "  call 이전터치막기(아이디=\"drawerblock\")\n"
            "  call 이전터치막기(아이디=\"exitblock\")\n");
    pinch();
    runBody("  call 삭제(아이디=\"exitblock\", 효과=\"페이드\", 효과시간=0.1)\n");
    frames(12);
    EXPECT_EQ(node("exitblock"), nullptr);
    pinch();
    EXPECT_EQ(num("몸짓수"), 0) << "the drawer is still open";
    runBody("  call 삭제(아이디=\"drawerblock\", 효과=\"페이드\", 효과시간=0.1)\n");
    // The fade of 0.1 seconds lasts about 6 frames and the pinch runs only 2 of its own, so it
    // falls inside the fade, when the hold must still stand.
    pinch();
    EXPECT_EQ(num("몸짓수"), 0) << "the drawer's blocker is still fading out";
    frames(12);
    pinch();
    EXPECT_EQ(num("몸짓수"), 1);
    EXPECT_EQ(var("타입"), vm::Value("축소"));
}

TEST_F(TouchCommands, ABlockerLeavingThroughAnEffectReleasesTheHooksUnderItsOwnId) {
    runBody("  call 터치제스처(아이디=\"g\", 매크로명=\"몸짓\")\n  call 이전터치막기(아이디=\"막\")\n");
    runBody("  call 삭제(아이디=\"막\", 효과=\"줌인페이드\", 효과시간=0.5)\n");
    // Once the effect has begun, the node can no longer be found under its id, yet the hook is
    // still tagged with that id. The release therefore has to go by the id the node had before.
    auto leaving = api().FindNode(api().scene()->touchGestures.find("g")->stop->toText());
    EXPECT_EQ(leaving, nullptr) << "the hook keeps the blocker's id as its tag";
    swipe();
    EXPECT_EQ(num("몸짓수"), 0);
    frames(31);
    swipe();
    EXPECT_EQ(num("몸짓수"), 1);
}

TEST_F(TouchCommands, TheStoredKindsRebuildTheTapsAndTheRelease) {
    auto& kinds = api().handlerKinds();
    auto area = kinds.touch({"areaLink"});
    auto swallow = kinds.touch({"swallow"});
    auto resume = kinds.exit({"resumeGestures"});
    ASSERT_TRUE(area.ok() && swallow.ok() && resume.ok());
    auto n = kova::Node::create(api(), "아무거나");
    n->connect = "영역";
    // Called directly with the same node, areaLink jumps to the label in connect and raises 영역수 to
    // 1, while swallow must leave it there.
    area.value(std::nullopt, *n);
    swallow.value(std::nullopt, *n);
    EXPECT_EQ(num("영역수"), 1);

    runBody("  call 터치제스처(아이디=\"g\", 매크로명=\"몸짓\")\n");
    // The tag is set without a blocker, so only the rebuilt exit handler can free the hook, by the
    // id of the node it is given.
    api().scene()->pauseAllTouchGesture(vm::Value("아무거나"));
    swipe();
    EXPECT_EQ(num("몸짓수"), 0);
    resume.value(*n);
    swipe();
    EXPECT_EQ(num("몸짓수"), 1);
}

}  // namespace
