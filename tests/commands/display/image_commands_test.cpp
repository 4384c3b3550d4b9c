// "이미지", "이미지로딩" and "메모리최적화" through their libdef macros on the offscreen GL fixture,
// with pictures written at test time.
#include <fstream>
#include <string>
#include <vector>

#include "DisplayCommandFixture.h"
#include "LogCapture.h"
#include "api/HandlerKinds.h"
#include "api/animation/AnimMgr.h"
#include "api/nodes/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Sprite.h"

namespace {

using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::near;

// Each test starts with a small script module loaded whose label adds one to a variable. A tap on
// a linked picture starts a thread at that label, so reading the variable tells how many taps were
// answered.
class ImageCommands : public commandtest::DisplayCommandTest {
protected:
    void SetUp() override {
        DisplayCommandTest::SetUp();
        // The base class is set up first, since the module and the script machine used here come
        // from it. The module must also be opened, not just written, before a picture can link to
        // its label.
        module("buttons.hbx", "macro 버튼\n  label 눌림\n  set 눌림수 = 눌림수 + 1\nend\n");
        vm().OpenHBX("buttons.hbx");
    }
    std::shared_ptr<kova::Sprite> sprite(const std::string& id) { return node<kova::Sprite>(id); }
};

TEST_F(ImageCommands, PositionsTakeXAndYAsSoonAsEitherIsANumberElse위치) {
    picture("p.png", kRed, 20, 10);
    // As soon as one of x and y is a number, the other counts as 0 when it is missing or not a
    // number, and the position string is ignored. So x "abc" with y "7" gives 0,7, not 300,400.
    struct Case {
        const char* args;
        double x, y;
    } cases[] = {
        {"x=\"100\", 위치=\"500,500\"", 100, 0},
        {"y=\"50\", 위치=\"500,500\"", 0, 50},
        {"x=\"abc\", 위치=\"300,400\"", 300, 400},
        {"x=\"abc\", y=\"7\", 위치=\"300,400\"", 0, 7},
        {"x=30, y=40", 30, 40},
        {"위치=\"12,34\"", 12, 34},
        {"x=\"\", y=\"\"", 640, 360},  // neither is a number: the default 화면중앙
    };
    // The calls are left open after a comma, and the loop adds the position arguments and the
    // closing parenthesis. That puts the same seven rows through pictures, plain nodes and texts.
    const std::vector<std::string> calls = {
        "call 이미지(아이디=\"n\", 파일명=\"p.png\", ",
        "call 노드(아이디=\"n\", ",
        "call 텍스트(아이디=\"n\", 내용=\"가\", ",
    };
    for (const auto& call : calls)
        for (const Case& c : cases) {
            SCOPED_TRACE(call + c.args);
            runBody("  " + call + c.args + ")\n");
            auto n = node("n");
            ASSERT_NE(n, nullptr);
            EXPECT_DOUBLE_EQ(n->position().first, c.x);
            EXPECT_DOUBLE_EQ(n->position().second, c.y);
        }
    // The message is evaluated only when the check fails, and then printed has a first line, so
    // front() is not called on an empty list.
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(ImageCommands, TintPiecesMissingOrNotNumbersCount255AndTintThePicture) {
    picture("white.png", {255, 255, 255, 255}, 40, 40);
    // Each piece falls back by itself: "abc,5" keeps the 5 and fills the first and third places
    // with 255, which leaves those channels of the picture unchanged.
    struct Case {
        const char* colour;
        std::array<double, 3> want;
    } cases[] = {
        {"255,0", {255, 0, 255}},
        {"10,20,30", {10, 20, 30}},
        {"abc,5", {255, 5, 255}},
        {"", {255, 255, 255}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.colour);
        runBody(std::string("  call 이미지(아이디=\"t\", 파일명=\"white.png\", 위치=\"100,100\", 색상=\"") + c.colour +
                "\")\n");
        ASSERT_NE(sprite("t"), nullptr);
        EXPECT_EQ(sprite("t")->color, c.want);
    }
    // Shown again because the last row left the sprite untinted. The picture is white, so the
    // pixel reads as the tint itself.
    runBody("  call 이미지(아이디=\"t\", 파일명=\"white.png\", 위치=\"100,100\", 색상=\"255,0\")\n");
    settle();
    EXPECT_TRUE(near(at(snapshot(), 100, 100), {255, 0, 255, 255}));
}

TEST_F(ImageCommands, TheSpriteIsPlacedAtOnceWithTheManifestSizeWhileItsPictureLoads) {
    picture("big.png", kRed, 16, 8);
    // The listed size differs from the real 16 x 8 on purpose, so the checks can tell which of the
    // two the sprite was laid out with.
    api().IMAGES.set("image/big.png", {200, 100});
    runBody("  call 이미지(아이디=\"b\", 파일명=\"big.png\", 위치=\"왼쪽상단\")\n"
            "  call 이미지(아이디=\"f\", 파일명=\"big.png\", 크기=\"화면맞춤\")\n");
    auto b = sprite("b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->contentSize(), std::pair(200.0, 100.0));
    // Half of the listed 200 x 100, which puts the picture's corner in the corner of the screen.
    // Fitting the screen scales each axis by itself: 1280 / 200 = 6.4 and 720 / 100 = 7.2.
    EXPECT_EQ(b->position(), std::pair(100.0, 50.0));
    EXPECT_NEAR(sprite("f")->scale().first, 6.4, 1e-5);
    EXPECT_NEAR(sprite("f")->scale().second, 7.2, 1e-5);
    // This sprite fills the whole screen and would hide the edge of b that is sampled below.
    runBody("  call 삭제(아이디=\"f\")\n");
    settle();
    const auto img = snapshot();
    EXPECT_TRUE(near(at(img, 195, 95), kRed));  // the 16 x 8 picture stretched over the listed 200 x 100
    EXPECT_TRUE(near(at(img, 205, 50), apitest::kBlack));
}

TEST_F(ImageCommands, AnEmptyOrMissingPictureChangesNothingAndAKeptSpriteChangesOnlyItsPicture) {
    picture("a.png", kRed, 20, 20);
    picture("b.png", kBlue, 20, 20);
    picture("h.png", kGreen, 20, 20);
    // The fade of 10 seconds is long enough to be still running when the later calls come, so its
    // end must be their doing.
    runBody("  call 노드(아이디=\"부모노드\", 위치=\"300,300\")\n"
            "  call 이미지(아이디=\"s\", 파일명=\"a.png\", 부모=\"부모노드\", 오버롤=\"h.png\", 북마크이동=\"눌림\","
            " 효과=\"페이드\", 효과시간=10)\n");
    auto first = sprite("s");
    ASSERT_NE(first, nullptr);
    EXPECT_GT(first->ActiveActions(), 0);
    api().animMgr().registAnimation(
        {R"({"name":"깜빡","nodes":[{"idx":1,"frames":[{"frame":0,"stmts":[{"t":8,"o":1,"v":0}]},)"
         R"({"frame":100,"stmts":[{"t":8,"o":1,"v":255}]}]}]})"});
    // Gives the sprite a second kind of motion, driven by a timer named after the sprite's id. The
    // kept call below must stop this one as well as the fade.
    api().animMgr().run("깜빡", 0, 0, std::nullopt, 0.1, std::nullopt, first);
    const std::string keyframeTimer = "s_ATL_TIMER";
    ASSERT_NE(api().FindTimer(keyframeTimer), nullptr);

    runBody("  call 이미지(아이디=\"s\", 파일명=\"\", 위치=\"1,1\")\n"
            "  call 이미지(아이디=\"s\", 파일명=\"없는그림.png\", 위치=\"1,1\")\n");
    EXPECT_EQ(sprite("s"), first);
    // The position is relative to the parent, and 0,0 is where the first call left it. A refused
    // call must not apply its 1,1 either.
    EXPECT_EQ(first->position(), std::pair(0.0, 0.0));
    EXPECT_TRUE(printedLine("없는그림.png"));

    // Kept: the same node under its parent, with its hover picture and link; its fade stopped.
    runBody("  call 이미지(아이디=\"s\", 파일명=\"b.png\", 유지=\"예\", 위치=\"10,0\", 부모=\"\", 오버롤=\"\")\n");
    EXPECT_EQ(sprite("s"), first);
    EXPECT_EQ(first->ActiveActions(), 0);
    EXPECT_EQ(api().FindTimer(keyframeTimer), nullptr);
    EXPECT_EQ(first->parent.node.lock(), node("부모노드"));
    EXPECT_EQ(first->overoll, "h.png");
    EXPECT_EQ(first->connect, "눌림");
    // Unlike the empty parent and hover picture, the new position is taken over. Under a parent at
    // 300,300 it is 310,300 on the screen, where the pixel and the tap are tried.
    EXPECT_EQ(first->position(), std::pair(10.0, 0.0));
    settle();
    EXPECT_TRUE(near(at(snapshot(), 310, 300), kBlue));
    tap(310, 300);
    EXPECT_EQ(num("눌림수"), 1);

    // Not kept: a new node at the top level, the old one gone with its link.
    runBody("  call 이미지(아이디=\"s\", 파일명=\"a.png\", 위치=\"10,0\")\n");
    auto second = sprite("s");
    ASSERT_NE(second, nullptr);
    // first still holds the old node, so the new one cannot have been given the same address and
    // the comparison means what it says.
    EXPECT_NE(second, first);
    EXPECT_TRUE(second->parent.isScene());
    EXPECT_FALSE(second->connect.has_value());
    EXPECT_TRUE(first->isExited.value_or(false));
}

TEST_F(ImageCommands, AButtonTappedTwiceStartsTwoThreadsAndItsTapLooksThePictureUpAgain) {
    picture("btn.png", kRed, 100, 50);
    runBody("  call 이미지(아이디=\"btn\", 파일명=\"btn.png\", 위치=\"200,200\", 북마크이동=\"눌림\")\n");
    auto btn = sprite("btn");
    ASSERT_NE(btn, nullptr);
    EXPECT_EQ(btn->touchKinds.up, "imageLink");
    EXPECT_TRUE(btn->touchRegisted.value_or(false));
    settle();  // without a listed size a button takes taps once its picture is there
    // Centred on 200,200, the 100 x 50 button covers x 150 to 250 and y 175 to 225, so both points
    // hit it and 300,200 misses.
    tap(200, 200);
    tap(220, 210);
    EXPECT_EQ(num("눌림수"), 2);
    tap(300, 200);  // beside it
    EXPECT_EQ(num("눌림수"), 2);
    // A tap whose node leaves before its callback's frame starts nothing.
    api().input().dispatchTouches(engine::TouchPhase::Began, {{0, 200, 520}});
    api().input().dispatchTouches(engine::TouchPhase::Ended, {{0, 200, 520}});
    runBody("  call 이미지(아이디=\"btn\", 파일명=\"btn.png\", 위치=\"200,200\", 북마크이동=\"눌림\")\n");
    frames(2);
    EXPECT_EQ(num("눌림수"), 2);
    // Looked up again because the call above put a new node under the id, and the old pointer
    // still refers to the one that left.
    btn = sprite("btn");
    settle();

    // The stored kind: it starts the label of the node it is given while a picture is under that id.
    auto rebuilt = api().handlerKinds().touch({"imageLink"});
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    rebuilt.value(std::nullopt, *btn);
    EXPECT_EQ(num("눌림수"), 3);
    // The old button and its link are still alive through btn, but the callback looks the picture
    // up by id and finds a plain node there.
    runBody("  call 노드(아이디=\"btn\")\n");  // no picture under the id now
    rebuilt.value(std::nullopt, *btn);
    EXPECT_EQ(num("눌림수"), 3);
    // This node has a link but was not attached, so its id leads to nothing and the callback must
    // not start the label.
    auto stranger = kova::Node::create(api(), "없는아이디");
    stranger->connect = "눌림";
    rebuilt.value(std::nullopt, *stranger);
    EXPECT_EQ(num("눌림수"), 3);
}

TEST_F(ImageCommands, AButtonLeavingThroughAnExitEffectAnswersNoTapsWhileItFades) {
    picture("btn.png", kRed, 100, 50);
    // A second label with its own counter tells whether a tap was answered by the leaving button
    // or by the one that took its place.
    module("paging.hbx", "macro 다른버튼\n  label 다른눌림\n  set 다른눌림수 = 다른눌림수 + 1\nend\n");
    vm().OpenHBX("paging.hbx");
    struct Case {
        const char* what;
        const char* after;  // what stands in the leaving button's place
        double taps;        // threads started at the new node's label
    };
    const Case cases[] = {
        {"nothing in its place", "", 0},
        {"a picture without a tap", "  call 이미지(아이디=\"btn\", 파일명=\"btn.png\", 위치=\"200,200\")\n", 0},
        {"a button of its own", "  call 이미지(아이디=\"btn\", 파일명=\"btn.png\", 위치=\"200,200\", 북마크이동=\"다른눌림\")\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        vm().assign("눌림수", 0.0);
        vm().assign("다른눌림수", 0.0);
        runBody("  call 이미지(아이디=\"btn\", 파일명=\"btn.png\", 위치=\"200,200\", 북마크이동=\"눌림\")\n");
        settle();
        // Removal and replacement run in one script, so the old button is still fading when the
        // new picture already stands on the same spot.
        runBody(std::string("  call 삭제(아이디=\"btn\", 효과=\"줌인페이드\")\n") + c.after);
        settle();
        tap(200, 200);  // within the effect's 0.25 s
        EXPECT_EQ(num("눌림수"), 0);
        EXPECT_EQ(num("다른눌림수"), c.taps);
        // Twenty frames outlast the effect, which takes 15 at 60 frames a second. The removal
        // after them clears the replacement, so the next row starts with nothing under the id.
        frames(20);
        runBody("  call 삭제(아이디=\"btn\")\n");
    }
    // the same button, not leaving, still answers
    runBody("  call 이미지(아이디=\"btn\", 파일명=\"btn.png\", 위치=\"200,200\", 북마크이동=\"눌림\")\n");
    settle();
    tap(200, 200);
    EXPECT_EQ(num("눌림수"), 1);
}

TEST_F(ImageCommands, PropertiesOfTheCall) {
    picture("p.png", kRed, 40, 20);
    runBody("  call 이미지(아이디=\"p\", 파일명=\"p.png\", 회전=30, 투명도=\"128\", 색상모드=\"더하기\", 반전=\"좌우\","
            " 항상표시=\"예\", 스크린샷노출=\"아니오\", GUI=\"예\", 크기=\"2,3\")\n"
            "  call 이미지(아이디=\"q\", 파일명=\"p.png\", 회전=\"abc\", 투명도=\"abc\")\n");
    auto p = sprite("p");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->rotate, 30);
    EXPECT_EQ(p->opacity, 128);
    EXPECT_EQ(p->blendMode, "더하기");
    EXPECT_TRUE(p->isPreserve);
    EXPECT_FALSE(p->includeScreenShot);
    // The interface option sets both the drawing order and the touch priority; without it both
    // stay 0, as q shows below.
    EXPECT_EQ(p->zOrder, 9999999);
    EXPECT_EQ(p->touchPriority, 60000);
    EXPECT_EQ(p->scale(), std::pair(-2.0, 3.0));  // mirrored horizontally
    auto q = sprite("q");
    ASSERT_NE(q, nullptr);
    // A rotation or opacity that is not a number falls back to its default, 0 and 255, while the
    // quoted "128" above counts as a number.
    EXPECT_EQ(q->rotate, 0);
    EXPECT_EQ(q->opacity, 255);
    EXPECT_EQ(q->zOrder, 0);
    EXPECT_EQ(q->touchPriority, 0);
    EXPECT_TRUE(q->includeScreenShot);
}

TEST_F(ImageCommands, TheInterfaceLayerTakesEachCommandsZOrderFromTheLibrarysTable) {
    picture("p.png", kRed);
    // The entry names the picture command alone, so texts keep the default 9999999. It changes the
    // drawing order but not the touch priority.
    library().context().interfaceLayers.set("이미지", 99);
    runBody("  call 이미지(아이디=\"p\", 파일명=\"p.png\", GUI=\"예\")\n"
            "  call 텍스트(아이디=\"t\", 내용=\"가\", GUI=\"예\")\n");
    EXPECT_EQ(node("p")->zOrder, 99);
    EXPECT_EQ(node("p")->touchPriority, 60000);
    EXPECT_EQ(node("t")->zOrder, 9999999);
}

TEST_F(ImageCommands, 안티ChoosesTheFilteringOfAPictureStillOnItsWay) {
    picture("smooth.png", kRed);
    picture("sharp.png", kRed);
    runBody("  call 이미지(아이디=\"a\", 파일명=\"smooth.png\")\n"
            "  call 이미지(아이디=\"b\", 파일명=\"sharp.png\", 안티=\"아니오\")\n");
    // Checked before any frame runs, to make sure that the filtering was asked for while there was
    // no texture yet to set it on.
    EXPECT_TRUE(sprite("b")->sprite()->isLoading());
    settle();
    ASSERT_NE(sprite("a")->sprite()->texture(), nullptr);
    ASSERT_NE(sprite("b")->sprite()->texture(), nullptr);
    EXPECT_EQ(sprite("a")->sprite()->texture()->filter(), engine::TextureFilter::Linear);
    EXPECT_EQ(sprite("b")->sprite()->texture()->filter(), engine::TextureFilter::Nearest);
    // Kept and shown again smoothly.
    runBody("  call 이미지(아이디=\"b\", 파일명=\"sharp.png\", 유지=\"예\")\n");
    // The texture is already loaded, so the switch back to smooth filtering shows at once, without
    // settling.
    EXPECT_EQ(sprite("b")->sprite()->texture()->filter(), engine::TextureFilter::Linear);
}

TEST_F(ImageCommands, PicturePathsThatLeaveTheGameAreRefusedWithAPrintedLine) {
    // A picture beside the package and one by its absolute path: both exist, neither is read.
    const std::string outside = (root_.root().parent_path() / "kova-outside.png").string();
    {
        auto bytes = apitest::pngBytes(8, 8, kRed);
        std::ofstream(outside, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string inside = picture("inside.png", kRed);
    // Three ways out: up from the root, an absolute path even to a file inside the game, and a
    // climb hidden in the middle, since a/../../x.png comes to ../x.png.
    for (const std::string& name : {std::string("../kova-outside.png"), root_.path(inside), std::string("a/../../x.png")}) {
        SCOPED_TRACE(name);
        // A new capture for each name, so the refusal found below cannot be left over from the
        // name before.
        testing_support::LogCapture log;
        runBody("  call 이미지(아이디=\"x\", 파일명=\"" + name + "\")\n  call 이미지로딩(파일명=\"" + name + "\")\n");
        EXPECT_EQ(node("x"), nullptr);
        EXPECT_TRUE(log.contains("is refused")) << name;
    }
    // This file lies beside the package folder, so the test has to take it away itself.
    std::filesystem::remove(outside);
}

TEST_F(ImageCommands, LoadingDecodesForTheFirstShowUnregisteredAndMemoryCleanupDropsItUnlessArchivesArePassworded) {
    picture("pre.png", kGreen);
    auto& cache = director().textures();
    const std::string file = root_.path("pre.png");
    // Preloading must add no node, whether the file exists, is missing or is not named at all. The
    // same count is compared again once the shown sprite has been removed.
    const size_t nodes = api()._regist_.Display.size();
    runBody("  call 이미지로딩(파일명=\"pre.png\")\n  call 이미지로딩(파일명=\"없음.png\")\n  call 이미지로딩()\n");
    ASSERT_NE(cache.find(file), nullptr);  // in the cache, its decode waited for by the look-up
    EXPECT_FALSE(director().imageLoader().busy());
    EXPECT_EQ(api()._regist_.Display.size(), nodes);
    // Shown after the preload, before any frame: the cached texture at once.
    runBody("  call 이미지(아이디=\"early\", 파일명=\"pre.png\", 위치=\"왼쪽상단\")\n");
    ASSERT_NE(sprite("early"), nullptr);
    EXPECT_FALSE(sprite("early")->sprite()->isLoading());
    EXPECT_EQ(sprite("early")->sprite()->texture(), cache.find(file));
    EXPECT_TRUE(near(at(snapshot(), 2, 2), kGreen));
    runBody("  call 삭제(아이디=\"early\")\n");
    settle();
    EXPECT_EQ(api()._regist_.Display.size(), nodes);

    library().context().state.sheetCache["sheet"] = nlohmann::json::object();
    api().password = "secret";
    runBody("  call 메모리최적화()\n");
    EXPECT_NE(cache.find(file), nullptr);
    EXPECT_TRUE(library().context().state.sheetCache.empty());

    // With the password gone, the same command now drops the picture too. No sprite is showing it
    // at this point.
    api().password.clear();
    runBody("  call 메모리최적화()\n");
    EXPECT_EQ(cache.find(file), nullptr);
}

}  // namespace
