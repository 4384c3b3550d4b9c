// "애니메이션", "애니메이션중지" and "사용자애니메이션" through the real libdef.hbx: which nodes a named
// animation reaches and in what order, what stopping leaves, and what a keyframe run is given.
#include "PictureCommandFixture.h"

#include "api/Timer.h"
#include "api/animation/AnimMgr.h"

namespace {

using kova::AnimMgr;

// Two tracks: track 1 fades in over 10 frames, track 2 moves right.
constexpr const char* kTwoTracks =
    R"(anim {"name":"둘","nodes":[)"
    R"({"idx":1,"frames":[{"frame":0,"stmts":[{"s":0,"t":8,"o":1,"v":0}]},{"frame":9,"stmts":[{"s":0,"t":8,"o":1,"v":255}]}]},)"
    R"({"idx":2,"frames":[{"frame":0,"stmts":[{"s":0,"t":0,"o":1,"v":0}]},{"frame":9,"stmts":[{"s":0,"t":0,"o":1,"v":90}]}]}]})"
    "\n";

// Runs the commands as script lines and then looks at the nodes and timers they leave behind.
// call() also checks on each use that an animation command does not pause its thread, and run()
// gives the data of a node's keyframe run, which lives in a timer named after the node.
class AnimationCommandTest : public commandtest::PictureCommandTest {
protected:
    void SetUp() override {
        PictureCommandTest::SetUp();
        red_ = picture("red.png", apitest::kRed);
    }
    // A node without a picture. It can be turned like others but has no sprite frames, which the
    // walk test relies on.
    std::shared_ptr<kova::Node> plain(const std::string& id) {
        auto n = kova::Node::create(api(), id);
        api().AttachDisplay(n);
        return n;
    }
    void call(const std::string& command, const std::string& args) {
        runBody("  call " + command + "(" + args + ")\n  set 다음 = 1\n");
        EXPECT_EQ(num("다음"), 1) << "the thread goes on at once";
        // Cleared to nil, so that the check in the next call() cannot pass on the value of this
        // one.
        vm().vars().set("다음", vm::Value());
    }
    nlohmann::json run(const std::string& nodeId) {
        // No timer gives a null value, so is_null() on the result means that no keyframe run
        // exists for the node.
        auto t = api().FindTimer(AnimMgr::timerId(nodeId));
        return t ? t->userdata : nlohmann::json();
    }
    std::string red_;
};

TEST_F(AnimationCommandTest, RotateReachesTheNamedNodeOrEveryNodeButTheEnginesOwn) {
    struct Case {
        const char* name;
        std::string args;
        // The rows give the angle as text and as a number, and both must turn the node by 90. A
        // missing id and an empty one both mean every node, while an id that matches nothing must
        // not fall back to that.
        bool a, b, engine;  // which nodes end turned to 90 degrees
    } cases[] = {
        {"one node", "아이디=\"a\", 타입=\"회전\", 각도=\"90\"", true, false, false},
        {"every node", "타입=\"회전\", 각도=\"90\"", true, true, false},
        {"an empty id is every node", "아이디=\"\", 타입=\"회전\", 각도=90", true, true, false},
        {"a missing node", "아이디=\"없음\", 타입=\"회전\", 각도=\"90\"", false, false, false},
        {"a type that names nothing", "타입=\"돌기\", 각도=\"90\"", false, false, false},
        {"no type", "아이디=\"a\", 각도=\"90\"", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = sprite("a", red_, 100, 100);
        auto b = plain("b");
        // The engine's own nodes are told by their id. This one must stay still even when the
        // command names no node and walks them all.
        auto engine = plain("KOVA_dialog_background");
        call("애니메이션", c.args);
        EXPECT_EQ(a->rotate == 90, c.a);
        EXPECT_EQ(a->onAnim, c.a);
        EXPECT_EQ(b->rotate == 90, c.b);
        EXPECT_EQ(b->onAnim, c.b);
        EXPECT_EQ(engine->rotate, 0);
        EXPECT_FALSE(engine->onAnim);
        // The same ids are made again in the next row, so the nodes of this one have to go first.
        api().ClearDisplay();
    }
}

TEST_F(AnimationCommandTest, EveryNodeIsWalkedInRegistrationOrderAndAFailureStopsTheWalk) {
    // The sprite frames need a picture node: the plain node fails the command, so the nodes made
    // before it animate and those after it do not, whatever their names.
    auto z = sprite("zeta", red_, 100, 100);
    // The names are chosen against the order of creation. Sorted by name, alpha and kappa would
    // come before mu and animate while zeta would not; in registration order it is zeta alone.
    auto m = plain("mu");
    auto a = sprite("alpha", red_, 300, 100);
    auto k = sprite("kappa", red_, 500, 100);
    runBody("  call 애니메이션(타입=\"스프라이트\", 스프라이트=\"frame\", 시작=1, 끝=2)\n  set 다음 = 1\n");
    EXPECT_TRUE(z->onAnim);
    EXPECT_FALSE(m->onAnim);
    EXPECT_FALSE(a->onAnim);
    EXPECT_FALSE(k->onAnim);
    EXPECT_FALSE(printed.empty()) << "the failure is printed";
    EXPECT_EQ(num("다음"), 1) << "and the thread goes on";
}

TEST_F(AnimationCommandTest, StoppingLeavesATweenWhereItsFramesPutItAndATrembleWhereItBegan) {
    auto a = sprite("a", red_, 100, 100);
    const float x0 = a->node->position().x;
    call("애니메이션", "아이디=\"a\", 타입=\"이동\", 위치=\"700,100\", 시간=1");
    frames(3);
    // Taken before the stop, so the later comparison shows both that the node did not jump back
    // and that it did not run on to 700.
    const float x1 = a->node->position().x;
    EXPECT_GT(x1, x0) << "the first frames moved it";
    call("애니메이션중지", "아이디=\"a\"");
    frames(10);
    EXPECT_EQ(a->ActiveActions(), 0);
    EXPECT_FALSE(a->onAnim);
    EXPECT_EQ(a->node->position().x, x1) << "no further step";

    auto b = sprite("b", red_, 400, 300);
    const auto start = b->node->position();
    // A tremble moves the node around its place, so wherever it is stopped would be a random
    // offset. Stopping therefore puts it back, unlike the move above.
    call("애니메이션", "아이디=\"b\", 타입=\"떨림\", 폭=40, 시간=5");
    frames(5);
    call("애니메이션중지", "아이디=\"b\"");
    frames(2);
    EXPECT_EQ(b->node->position().x, start.x);
    EXPECT_EQ(b->node->position().y, start.y);
}

TEST_F(AnimationCommandTest, StopEndsAKeyframeRunAndKeepsItsValues) {
    module("anims.hbx", kTwoTracks);
    vm().OpenHBX("anims.hbx");
    auto a = sprite("a", red_, 100, 100);
    // 반복=0 plays without end, so the run cannot have finished by itself when its timer is found
    // gone.
    call("사용자애니메이션", "이름=\"둘\", 노드1=\"a\", 반복=0, 세기=3");
    frames(5);
    ASSERT_FALSE(run("a").is_null());
    const double opacity = a->opacity;
    call("애니메이션중지", "아이디=\"a\"");
    EXPECT_TRUE(run("a").is_null()) << "its frame timer is gone";
    frames(20);
    EXPECT_EQ(a->opacity, opacity);
    // The run's arguments are stored per node and apart from the timer, and stopping removes only
    // the timer.
    ASSERT_NE(api().animMgr().store().nodeValue("a", "세기"), nullptr) << "its arguments stay";
}

TEST_F(AnimationCommandTest, CustomAnimationPlaysTrackIMinusOneOnNodeIAndHandsOverEveryOtherArgumentByName) {
    module("anims.hbx", kTwoTracks);
    vm().OpenHBX("anims.hbx");
    auto a = sprite("a", red_, 100, 100);
    auto b = sprite("b", red_, 300, 100);
    // A default under the "___" name is not an argument of the call.
    vm().vars().set("___사용자애니메이션.기본", "no");
    call("사용자애니메이션",
         "이름=\"둘\", 노드1=\"a\", 시간=0.3, 반복=0, 하나=1, 둘째=\"b\", 셋=3, 넷=\"넷\", 다섯=5, 여섯=6, 일곱=7");
    // Read before a frame runs, so these are the values the command handed over and not ones
    // changed by playing.
    const nlohmann::json r = run("a");
    ASSERT_FALSE(r.is_null());
    EXPECT_EQ(r["i"], 0);
    EXPECT_DOUBLE_EQ(r["dt"].get<double>(), 0.1) << "시간 does not change the speed";
    EXPECT_TRUE(r["loopCnt"].is_null()) << "반복 0 plays without end";
    // Byte order of the names: 넷 다섯 둘째 반복 셋 시간 여섯 이름 일곱 하나.
    EXPECT_EQ(r["args"], "넷=넷&다섯=5&둘째=b&반복=0&셋=3&시간=0.3&여섯=6&이름=둘&일곱=7&하나=1&");
    EXPECT_TRUE(run("b").is_null()) << "no 노드2: track 1 plays nowhere";

    const auto& store = api().animMgr().store();
    const auto* seconds = store.nodeValue("a", "시간");
    ASSERT_NE(seconds, nullptr);
    // Each value keeps its type in the store: 0.3 is held as a number and "넷" as text.
    EXPECT_EQ(std::get<double>(*seconds), 0.3);
    ASSERT_NE(store.nodeValue("a", "넷"), nullptr);
    EXPECT_EQ(std::get<std::string>(*store.nodeValue("a", "넷")), "넷");
    EXPECT_EQ(store.nodeValue("a", "기본"), nullptr);
    EXPECT_EQ(store.nodeValue("a", "노드1"), nullptr);

    // One pass is ten frames of 0.1 s, about a second, so 300 display frames would outlast several
    // passes.
    frames(60 * 5);
    EXPECT_FALSE(run("a").is_null()) << "still playing";
}

TEST_F(AnimationCommandTest, FrameTimeSetsTheSpeedAndArgumentsGoToNodesThatAreMissingToo) {
    module("anims.hbx", kTwoTracks);
    vm().OpenHBX("anims.hbx");
    auto a = sprite("a", red_, 100, 100);
    call("사용자애니메이션", "이름=\"둘\", 노드1=\"a\", 노드2=\"없는\", 프레임시간=\"0.05\", 반복=2");
    const nlohmann::json r = run("a");
    ASSERT_FALSE(r.is_null());
    EXPECT_DOUBLE_EQ(r["dt"].get<double>(), 0.05);
    EXPECT_EQ(r["loopCnt"], 2);
    // The track has no node to play on, but its arguments are stored under the missing id all the
    // same.
    EXPECT_NE(api().animMgr().store().nodeValue("없는", "프레임시간"), nullptr);
    // Ten frames of 0.05 s, twice: about a second.
    frames(50);
    EXPECT_FALSE(run("a").is_null());
    frames(20);
    EXPECT_TRUE(run("a").is_null()) << "two passes are over";

    call("사용자애니메이션", "이름=\"없는이름\", 노드1=\"a\"");
    // The earlier run on this node is already over, so a null here shows that the unknown name
    // started none.
    EXPECT_TRUE(run("a").is_null()) << "a name that names nothing plays nothing";
}

}  // namespace
