// "텍스트", "노드", "삭제", "화면초기화", "노드정보" and "비디오" through their libdef macros on the
// offscreen GL fixture.
#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "DisplayCommandFixture.h"
#include "LogCapture.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/nodes/Label.h"
#include "api/nodes/VideoPlayer.h"

namespace {

using apitest::kRed;

// Scripts put up, query and remove nodes, and the tests inspect the node objects, the display
// registry, the timers or the drawn pixels. Deleting through an effect is the longest path: the
// node gives up its id, stays registered under a generated one, and a "deleteAfterEffect" timer
// detaches it when the effect ends. Tests therefore fetch node pointers before the delete and run
// frames() past the effect time before they check isExited. printed and the captured log show
// whether a script complained.
class TextNodeCommands : public commandtest::DisplayCommandTest {
protected:
    std::shared_ptr<kova::Label> label(const std::string& id) { return node<kova::Label>(id); }
    // Returns the first match in registry order, or null, which tests also use to prove that no
    // end timer is left.
    std::shared_ptr<kova::Timer> timerOfKind(const std::string& kind) {
        for (const auto& t : api()._regist_.Timers.values())
            if (t->kind == kind) return t;
        return nullptr;
    }
};

// Only an empty string makes way for 텍스트. The number 0 is a value and is shown as "0".
TEST_F(TextNodeCommands, 내용WinsOver텍스트UnlessEmptyAndAnEmptyTextPutsUpNothing) {
    struct Case {
        const char* args;
        std::optional<std::string> shown;
    } cases[] = {
        {"내용=\"A\", 텍스트=\"B\"", "A"},
        {"내용=\"\", 텍스트=\"B\"", "B"},
        {"텍스트=\"B\"", "B"},
        {"내용=5", "5"},
        {"내용=0, 텍스트=\"B\"", "0"},
        {"내용=\"\", 텍스트=\"\"", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // The delete comes first because a call with empty text puts up nothing, and the label of
        // the previous round would otherwise still be found. In the first round it meets no node
        // and does nothing. The comma is added only when arguments follow.
        runBody("  call 삭제(아이디=\"t\")\n  call 텍스트(아이디=\"t\"" + std::string(*c.args ? ", " : "") + c.args + ")\n");
        auto l = label("t");
        if (!c.shown) {
            EXPECT_EQ(l, nullptr);
            continue;
        }
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->text, *c.shown);
        EXPECT_EQ(l->string(), *c.shown);
    }
}

// The alignment moves only the anchor; the position stays at the default centre in every case.
TEST_F(TextNodeCommands, 정렬SetsTheAnchorAfterThePositionIsTaken) {
    struct Case {
        const char* align;
        std::pair<double, double> anchor;
    } cases[] = {
        {"왼쪽", {0, 0.5}},
        {"중앙", {0.5, 0.5}},
        {"오른쪽", {1, 0.5}},
        {"위쪽", {0.5, 0.5}},  // another value leaves the label's own anchor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.align);
        runBody(std::string("  call 텍스트(아이디=\"t\", 내용=\"가나다\", 정렬=\"") + c.align + "\")\n");
        auto l = label("t");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->anchor(), c.anchor);
        EXPECT_EQ(l->position(), std::pair(640.0, 360.0));
    }
}

// The script counts a shadow's y downwards and the label stores it upwards, so 3 becomes -3 and -4
// becomes 4. Missing or unreadable pieces are 0: "9,x,7" gives 9, 0, 7, 0. An effect that is not
// asked for must stay unset, not turn into a row of zeros.
TEST_F(TextNodeCommands, OutlineShadowAndGlowPiecesMissingCount0AndTheShadowGoesDown) {
    struct Case {
        const char* args;
        std::optional<std::array<double, 5>> stroke;
        std::optional<std::array<double, 7>> shadow;
        std::optional<std::array<double, 4>> glow;
    } cases[] = {
        {"그림자=\"0,0,0,255,2,3\"", std::nullopt, std::array<double, 7>{0, 0, 0, 255, 2, -3, 0}, std::nullopt},
        {"그림자=\"10,20,30,40,-1,-4,2\"", std::nullopt, std::array<double, 7>{10, 20, 30, 40, -1, 4, 2}, std::nullopt},
        {"외곽선=\"255,0\"", std::array<double, 5>{255, 0, 0, 0, 0}, std::nullopt, std::nullopt},
        {"외곽선=\"1,2,3,4,5\", 글로우=\"9,x,7\"", std::array<double, 5>{1, 2, 3, 4, 5}, std::nullopt,
         std::array<double, 4>{9, 0, 7, 0}},
        {"투명도=255", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        runBody("  call 텍스트(아이디=\"t\", 내용=\"가\", " + std::string(c.args) + ")\n");
        auto l = label("t");
        ASSERT_NE(l, nullptr);
        EXPECT_EQ(l->stroke, c.stroke);
        EXPECT_EQ(l->shadow, c.shadow);
        EXPECT_EQ(l->glow, c.glow);
    }
}

TEST_F(TextNodeCommands, AShadowOfSixPiecesIsDrawnRightAndDownWithoutBlur) {
    runBody("  call 텍스트(아이디=\"t\", 내용=\"가\", 크기=80, 그림자=\"255,0,0,255,2,3\")\n");
    frames(1);
    const auto img = snapshot();
    // The boxes of the white letter and of its red shadow, in design pixels (y down).
    struct Box {
        // Starts inside out so that the first pixel added sets all four edges. If none is added,
        // x1 stays -1, which the checks before the comparison catch.
        int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
        void add(int x, int y) { x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y); }
    } letter, shadow;
    for (int y = 0; y < apitest::kH; ++y)
        for (int x = 0; x < apitest::kW; ++x) {
            const auto c = at(img, x, y);
            // Blended edge pixels that are neither clearly white nor clearly red are left out of
            // both boxes.
            if (c.r > 200 && c.g > 200 && c.b > 200) letter.add(x, y);
            else if (c.r > 200 && c.g < 60 && c.b < 60) shadow.add(x, y);
        }
    ASSERT_GE(letter.x1, 0);
    ASSERT_GE(shadow.x1, 0);
    // The right and bottom edges are compared because the letter covers the upper left part of its
    // shadow. With no blur they differ by exactly the 2 and 3 from the script.
    EXPECT_EQ(shadow.x1 - letter.x1, 2);
    EXPECT_EQ(shadow.y1 - letter.y1, 3);
}

TEST_F(TextNodeCommands, TextPropertiesAndItsParent) {
    // The parent has to exist before the label names it. An unreadable size becomes 20, and the
    // missing blue piece becomes 255, unlike the outline, where missing pieces are 0.
    runBody("  call 노드(아이디=\"틀\", 위치=\"100,100\")\n"
            "  call 텍스트(아이디=\"t\", 내용=\"가\", 크기=\"abc\", 색상=\"255,0\", 투명도=100, 부모=\"틀\","
            " 항상표시=\"예\", 스크린샷노출=\"아니오\", 위치=\"5,6\")\n");
    auto l = label("t");
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->size, 20);
    EXPECT_EQ(l->color, (std::array<double, 3>{255, 0, 255}));
    EXPECT_EQ(l->opacity, 100);
    EXPECT_EQ(l->parent.node.lock(), node("틀"));
    EXPECT_TRUE(l->isPreserve);
    EXPECT_FALSE(l->includeScreenShot);
    EXPECT_EQ(l->position(), std::pair(5.0, 6.0));
}

// An unknown type, a missing type and a missing node all give the number 0, so a script cannot
// tell them from a real 0.
TEST_F(TextNodeCommands, 노드정보GivesPositionOrRotationAndOtherwise0) {
    runBody("  call 노드(아이디=\"n\", x=10, y=20, 회전=45)\n");
    struct Case {
        const char* args;
        double want;
    } cases[] = {
        {"아이디=\"n\", 타입=\"X좌표\"", 10},  {"아이디=\"n\", 타입=\"Y좌표\"", 20},
        {"아이디=\"n\", 타입=\"회전값\"", 45}, {"아이디=\"n\", 타입=\"각도\"", 0},
        {"아이디=\"n\"", 0},                   {"아이디=\"없음\", 타입=\"X좌표\"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        runBody("  set 결과 = 노드정보(" + std::string(c.args) + ")\n");
        EXPECT_EQ(var("결과"), vm::Value(c.want));
    }

    // Under a move the position is the move's destination at once; the rotation is the one shown now.
    auto info = [this](const char* type) {
        runBody(std::string("  set 결과 = 노드정보(아이디=\"n\", 타입=\"") + type + "\")\n");
        return num("결과");
    };
    // Both animations last 1 s, so 30 frames reach the middle and 40 more go past the end.
    runBody("  call 애니메이션(아이디=\"n\", 타입=\"이동\", 위치=\"300,400\", 시간=1)\n"
            "  call 애니메이션(아이디=\"n\", 타입=\"회전\", 각도=135, 시간=1)\n");
    frames(30);
    EXPECT_EQ(info("X좌표"), 300);
    EXPECT_EQ(info("Y좌표"), 400);
    const double halfway = info("회전값");
    frames(40);
    const double end = info("회전값");
    // Only differences are checked: the rotation moves on from 45 and again after the middle. Its
    // direction and final number are left open.
    EXPECT_NE(end, 45);
    EXPECT_GT(std::abs(halfway - 45), 1);
    EXPECT_GT(std::abs(end - halfway), 1) << "halfway " << halfway << ", at the end " << end;
}

// The setting counts y from the top and the anchor from the bottom, so y is turned round: "1,0.25"
// gives 1 and 0.75. With "0.2" alone, y stays 0.5.
TEST_F(TextNodeCommands, ANodeTakesTheImageAnchorSettingItsParentAndPreserveFlag) {
    struct Case {
        const char* setting;
        std::pair<double, double> anchor;
    } cases[] = {{nullptr, {0.5, 0.5}}, {"0,0", {0, 1}}, {"0.2", {0.2, 0.5}}, {"1,0.25", {1, 0.75}}};
    runBody("  call 노드(아이디=\"바깥\")\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "unset");
        // The value stays assigned for all later rounds, which is why the unset case has to come
        // first.
        if (c.setting) vm().assign("설정.이미지중심", c.setting);
        runBody("  call 노드(아이디=\"n\", 부모=\"바깥\", 항상표시=\"예\")\n");
        auto n = node("n");
        ASSERT_NE(n, nullptr);
        EXPECT_NEAR(n->anchor().first, c.anchor.first, 1e-6);
        EXPECT_NEAR(n->anchor().second, c.anchor.second, 1e-6);
        EXPECT_EQ(n->parent.node.lock(), node("바깥"));
        EXPECT_TRUE(n->isPreserve);
    }
}

TEST_F(TextNodeCommands, DeletingWithAnExitEffectFreesTheIdAtOnceAndTakesTheNodeAndItsChildrenLater) {
    picture("p.png", kRed, 40, 40);
    runBody("  call 이미지(아이디=\"p\", 파일명=\"p.png\", 위치=\"200,200\")\n"
            "  call 이미지(아이디=\"c\", 파일명=\"p.png\", 부모=\"p\")\n"
            "  call 이미지(아이디=\"gc\", 파일명=\"p.png\", 부모=\"c\")\n");
    // Pointers are taken now, since after the delete the id "p" leads to another node.
    auto leaving = node("p");
    auto child = node("c");
    auto grandchild = node("gc");
    // Delete and new image share one script run, which shows that the id is free before any frame
    // passes.
    runBody("  call 삭제(아이디=\"p\", 효과=\"업페이드\", 효과시간=0.5)\n"
            "  call 이미지(아이디=\"p\", 파일명=\"p.png\", 위치=\"600,200\")\n");
    auto fresh = node("p");
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, leaving);
    EXPECT_NE(leaving->id, "p");
    // The leaving node is still registered, under a generated id, and its end timer stores that id
    // instead of "p".
    EXPECT_EQ(api().FindNode(leaving->id), leaving);
    auto timer = timerOfKind("deleteAfterEffect");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->userdata["id"], leaving->id);
    // The node rises while it fades; its children only fade.
    EXPECT_GT(leaving->ActiveActions(), 0);
    EXPECT_GT(child->ActiveActions(), 0);
    EXPECT_GT(grandchild->ActiveActions(), 0);
    // A child's position is relative to its parent, so it stays at 0, 0 while the parent carries
    // it upwards.
    EXPECT_EQ(child->position(), std::pair(0.0, 0.0));

    // 40 frames are about 0.67 s, past the 0.5 s effect. The children go with their parent, and
    // the new "p" is untouched.
    frames(40);
    EXPECT_TRUE(leaving->isExited.value_or(false));
    EXPECT_TRUE(child->isExited.value_or(false));
    EXPECT_TRUE(grandchild->isExited.value_or(false));
    EXPECT_EQ(node("c"), nullptr);
    EXPECT_EQ(node("p"), fresh);
    EXPECT_FALSE(fresh->isExited.value_or(false));
    EXPECT_EQ(timerOfKind("deleteAfterEffect"), nullptr);
}

// Generated ids are handed out again once free, so an id alone does not tell an end timer which
// node is its own. The test clears a node while its timer still runs and lets two later nodes take
// the same id in turn.
TEST_F(TextNodeCommands, TheEndTimerOfANodeClearedEarlyLeavesTheNextHolderOfItsGeneratedId) {
    runBody("  call 노드(아이디=\"a\")\n  call 삭제(아이디=\"a\", 효과=\"페이드\", 효과시간=0.5)\n");
    // Read while only one end timer exists, so the lookup by kind cannot pick another.
    const std::string generated = timerOfKind("deleteAfterEffect")->userdata["id"];
    auto first = api().FindNode(generated);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->formerId, "a");
    runBody("  call 화면초기화()\n");
    EXPECT_TRUE(first->isExited.value_or(false));

    // The id is free again and the next node to leave through an effect gets it.
    runBody("  call 노드(아이디=\"b\")\n  call 삭제(아이디=\"b\", 효과=\"페이드\", 효과시간=1)\n");
    auto second = api().FindNode(generated);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(second->formerId, "b");
    // After 40 frames the first timer's 0.5 s are over but the second's 1 s is not, so a node
    // taken now would be the first timer's doing. The next 25 frames bring the total to 65 and the
    // second timer comes due.
    frames(40);
    EXPECT_EQ(api().FindNode(generated), second) << "the first timer fired and took another node";
    EXPECT_FALSE(second->isExited.value_or(false));
    frames(25);
    EXPECT_EQ(api().FindNode(generated), nullptr);
    EXPECT_TRUE(second->isExited.value_or(false));
    EXPECT_EQ(timerOfKind("deleteAfterEffect"), nullptr);

    // A node that never left gets the id as well, and keeps it.
    runBody("  call 노드(아이디=\"c\")\n  call 삭제(아이디=\"c\", 효과=\"페이드\", 효과시간=0.5)\n  call 화면초기화()\n");
    // Asks for an id directly and gets the freed one, so this node holds it without ever having
    // left through an effect.
    auto stays = kova::Node::create(api(), api().GetUUID());
    ASSERT_EQ(stays->id, generated);
    api().AttachDisplay(stays);
    frames(40);
    EXPECT_EQ(api().FindNode(generated), stays);
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(TextNodeCommands, DeletingAtOnceOrWithANameThatIsNoExitEffect) {
    runBody("  call 노드(아이디=\"a\")\n  call 노드(아이디=\"b\")\n  call 노드(아이디=\"kid\", 부모=\"a\")\n");
    auto a = node("a");
    // A name that is no exit effect leaves the node in place instead of deleting it at once. An
    // unknown id or no id at all does nothing, and neither prints anything.
    runBody("  call 삭제(아이디=\"b\", 효과=\"흔들기\")\n  call 삭제(아이디=\"없음\", 효과=\"페이드\")\n  call 삭제()\n");
    EXPECT_NE(node("b"), nullptr);
    EXPECT_EQ(timerOfKind("deleteAfterEffect"), nullptr);
    // Without an effect the node and its child are gone when the script returns; no frame has to
    // run.
    runBody("  call 삭제(아이디=\"a\")\n");
    EXPECT_EQ(node("a"), nullptr);
    EXPECT_EQ(node("kid"), nullptr);
    EXPECT_TRUE(a->isExited.value_or(false));
    EXPECT_TRUE(printed.empty()) << printed.front();
}

// A timer rebuilt from a record knows only the stored id, so it takes whichever node holds that id
// when it fires. With time 0 and no loop it fires once, within the two frames run below. An id
// nobody holds passes without a message.
TEST_F(TextNodeCommands, TheStoredEndTimerDetachesWhateverIsUnderItsIdOrNothing) {
    runBody("  call 노드(아이디=\"떠남\")\n");
    auto n = node("떠남");
    kova::TimerRecord record;
    record.time = 0.0;
    record.loop = false;
    record.userdata = {{"id", "떠남"}};
    auto rebuilt = api().handlerKinds().restoreTimer({"deleteAfterEffect"}, record);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    kova::TimerRecord gone = record;
    gone.userdata = {{"id", "없는아이디"}};
    ASSERT_TRUE(api().handlerKinds().restoreTimer({"deleteAfterEffect"}, gone).ok());
    frames(2);
    EXPECT_EQ(node("떠남"), nullptr);
    EXPECT_TRUE(n->isExited.value_or(false));
    EXPECT_TRUE(printed.empty()) << printed.front();
}

TEST_F(TextNodeCommands, ScreenCleanKeepsOnlyPreservedNodes) {
    picture("p.png", kRed);
    runBody("  call 이미지(아이디=\"keep\", 파일명=\"p.png\", 항상표시=\"예\")\n"
            "  call 텍스트(아이디=\"keeptext\", 내용=\"가\", 항상표시=\"예\")\n"
            "  call 이미지(아이디=\"go\", 파일명=\"p.png\")\n  call 노드(아이디=\"gonode\")\n");
    // Put up directly and without the preserve flag, this node has to go as well; its special id
    // does not spare it.
    api().AttachDisplay(kova::Node::create(api(), "KOVA_dialog_background"));
    runBody("  call 화면초기화()\n");
    std::vector<std::string> left;
    for (const auto& n : api()._regist_.Display.values()) left.push_back(n->id);
    // Compares the order too: the kept nodes stay in the order they were put up.
    EXPECT_EQ(left, (std::vector<std::string>{"keep", "keeptext"}));
}

// A missing file is only logged, and the node stays under its id with its path. An absolute name,
// or one that climbs out through "..", is refused in the log by name; the node still appears but
// has no player.
TEST_F(TextNodeCommands, AVideoNodeStaysUnderItsIdAndUnsafeNamesAreRefused) {
    // Has to exist before the first script runs, so that the messages of that run are captured.
    testing_support::LogCapture log;
    runBody("  call 비디오(아이디=\"v\", 파일명=\"etc/none.avi\")\n");
    auto v = node<kova::VideoPlayer>("v");
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->path, "etc/none.avi");
    EXPECT_TRUE(log.contains("no file for"));
    frames(3);
    EXPECT_EQ(node("v"), v);
    for (const char* name : {"/etc/passwd", "etc/../../x.avi"}) {
        SCOPED_TRACE(name);
        runBody(std::string("  call 비디오(아이디=\"w\", 파일명=\"") + name + "\")\n");
        EXPECT_TRUE(log.contains(std::string("\"") + name + "\" is refused"));
        auto w = node<kova::VideoPlayer>("w");
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->player(), nullptr);
    }
}

}  // namespace
