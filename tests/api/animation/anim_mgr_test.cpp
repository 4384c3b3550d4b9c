// Keyframe animations played on nodes: step timing, passes and the wrap, replacement, forcing to the
// end, events of channels 9 to 11, nodes that go away, saved timers.
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ApiFixture.h"
#include "LogCapture.h"
#include "api/animation/AnimMgr.h"
#include "native/JsonText.h"
#include "vm/Machine.h"

namespace {

using apitest::ApiTest;
using kova::AnimMgr;
using kova::Node;
using kova::Scene;
using nlohmann::json;

// Builds one statement: the channel goes in "t", and "o" follows the JSON type of the value, 2 for
// a text and 1 for anything else. So stmt(8, 255) gets o 1, while stmt(9, "") gets o 2 although
// its text is empty.
json stmt(int channel, json value) { return {{"s", 0}, {"t", channel}, {"o", value.is_string() ? 2 : 1}, {"v", value}}; }

// One track: frame number -> statements.
std::string animation(const std::string& name, const std::map<int, std::vector<json>>& keys) {
    // The std::map hands its keys over in ascending order, so the frames come out sorted however a
    // test lists them. Unkeyed frames get no entry: keys 0 and 15 give two entries, not sixteen.
    json frames = json::array();
    for (const auto& [frame, stmts] : keys)
        frames.push_back({{"frame", double(frame)}, {"ln", 3}, {"stmts", json(stmts)}});
    // The extra braces around the node object make "nodes" an array holding one object; without
    // them nlohmann would turn the string-keyed pairs into a plain object.
    return json{{"name", name}, {"ln", 1}, {"nodes", {{{"idx", 1.0}, {"ln", 2}, {"frames", frames}}}}}.dump();
}
// Two keys on channel 8, the opacity; the frames between them carry no statement and take
// interpolated values. With lastFrame 15 the track is 16 frames long, 0 to 15.
std::string fade(const std::string& name, int lastFrame, double from, double to) {
    return animation(name, {{0, {stmt(8, from)}}, {lastFrame, {stmt(8, to)}}});
}
// An image at every frame.
std::string images(const std::string& name, const std::vector<std::string>& paths) {
    std::map<int, std::vector<json>> keys;
    for (size_t i = 0; i < paths.size(); ++i) keys[int(i)] = {stmt(11, paths[i])};
    return animation(name, keys);
}

// One call of the setImage hook, stamped with the fixture's frame count, so comparing two lists
// checks the order and the timing together.
struct ImageCall {
    int tick;
    std::string node, path;
    bool operator==(const ImageCall&) const = default;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of ImageCall for failed comparisons to print readably.
void PrintTo(const ImageCall& c, std::ostream* os) { *os << "{" << c.tick << " " << c.node << " " << c.path << "}"; }

// Ties an AnimMgr to a script machine: modules are served from a map, anim lines are passed on to
// the manager, and images, prints and module requests are recorded. A test registers its
// animations, runs one on a node, then moves time on with step().
class Keyframes : public ApiTest {
protected:
    // The first macro appends the current node name and ";" to a variable, so that variable lists
    // each start in order. The other two reach the C++ handlers set in SetUp, which change the
    // scene while an animation step is still running.
    static constexpr const char* kMacros = R"(#hbc 1
macro 기록
  set 기록 = 기록 + ZEK.노드이름 + ";"
end
macro 지우기
  handler T_DELETE
end
macro 다시
  handler T_AGAIN
end
)";

    void SetUp() override {
        ApiTest::SetUp();
        Scene::create(api());
        anims = std::make_unique<AnimMgr>(api());
        // The lambda reads tick when it is called: an image set inside run(), before the first
        // step(), is recorded with tick 0.
        anims->setImage = [this](Node& n, const std::string& path) { imageCalls.push_back({tick, n.id, path}); };
        machine.hooks.print = [this](const std::string& s) { printed.push_back(s); };
        machine.hooks.readModule = [this](const std::string& path) -> std::optional<std::string> {
            // Requests are noted before the lookup, so a module that does not exist leaves a trace
            // too. The test of channel 9 relies on this to show that an unknown macro opens
            // nothing.
            asked.push_back(path);
            auto it = modules.find(path);
            if (it == modules.end()) return std::nullopt;
            return it->second;
        };
        machine.hooks.registAnimation = [this](const vm::AnimationRecord& r) { anims->registAnimation(r); };
        // The handler learns its node from the variable that channel 9 fills in before it starts
        // the macro. Detaching here happens in the middle of that node's own animation step.
        machine.handlers.set("T_DELETE", [this](vm::Machine& m) {
            if (auto n = api().FindNode(m.vars().get("ZEK.노드이름").toText())) api().DetachDisplay(n);
        });
        // Plays "다음" once on the node whose step is running. With a frame time of 0 its first
        // frame is applied inside this call, before control returns to the older step.
        machine.handlers.set("T_AGAIN", [this](vm::Machine& m) {
            anims->run("다음", 0, 0, std::nullopt, 0, 1, api().FindNode(m.vars().get("ZEK.노드이름").toText()), "",
                       [this] { ++againEnded; });
        });
        machine.init();
        modules["macros.hbx"] = kMacros;
        machine.OpenHBX("macros.hbx");
        anims->init(machine);
    }
    void TearDown() override {
        // The manager was built over api(), so it goes while that is still up. After a test that
        // has already reset it, this does nothing.
        anims.reset();
        ApiTest::TearDown();
    }

    // Registers descriptions through a module's anim lines, as an opened scene does.
    void registAll(const std::vector<std::string>& descriptions) {
        std::string text = "#hbc 1\n";
        for (const auto& d : descriptions) text += "anim " + d + "\n";
        // The map's size makes the path unique: it holds macros.hbx from SetUp, so the first call
        // writes anims1.hbx and a second one anims2.hbx, without overwriting an earlier module.
        const std::string path = "anims" + std::to_string(modules.size()) + ".hbx";
        modules[path] = text;
        machine.OpenHBX(path);
    }
    std::shared_ptr<Node> node(const std::string& id, const std::string& type = "Node") {
        auto n = Node::create(api(), id);
        n->type = type;
        api().AttachDisplay(n);
        return n;
    }
    // Runs engine frames one at a time. The count goes up before the frame runs, so whatever
    // happens during the n-th frame is recorded with tick n.
    void step(int n) {
        for (int i = 0; i < n; ++i) {
            ++tick;
            frames(1);
        }
    }
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& c : imageCalls) out.push_back(c.path);
        return out;
    }
    // Playing means that the node's timer exists. Its id derives from the node id alone, so a node
    // has one animation timer at a time and a later run takes over the same id.
    bool playing(const Node& n) const { return api_->FindTimer(AnimMgr::timerId(n.id)) != nullptr; }
    // Counts the handlers tagged by the manager among the node's exit events, adding the
    // comparison as 0 or 1. Tests use it to tell the ways of ending apart, since some remove the
    // handler and others leave it.
    int exitHandlers(const Node& n) const {
        int count = 0;
        for (const auto& e : n.exitEvent) count += e.name == AnimMgr::kExitTag;
        return count;
    }

    std::unique_ptr<AnimMgr> anims;
    vm::Machine machine;
    std::map<std::string, std::string> modules;
    std::vector<std::string> printed, asked;
    std::vector<ImageCall> imageCalls;
    int tick = 0;
    int againEnded = 0;
};

TEST_F(Keyframes, ModuleAnimLinesRegisterWithTheStore) {
    registAll({fade("정비례페이드인2", 15, 0, 255), images("nemoani", {"1.png", "2.png", "3.png", "3.png"})});
    EXPECT_TRUE(anims->isAnim("정비례페이드인2"));
    EXPECT_TRUE(anims->isAnim("nemoani"));
    EXPECT_FALSE(anims->isAnim("없음"));
    EXPECT_EQ(anims->numNode("nemoani"), 1);
    // The length is the last key plus one, as frames count from 0: a last key of 15 gives 16, and
    // the four images give 4.
    EXPECT_EQ(anims->maxFrame("정비례페이드인2", 0), 16);
    EXPECT_EQ(anims->maxFrame("nemoani", 0), 4);
}

TEST_F(Keyframes, OnePassFadeRisesLinearlyFromTheFirstFrameTimeAndEndsWithTheCallback) {
    registAll({fade("정비례페이드인2", 15, 0, 255)});
    auto n = node("n");
    // Starting from 200 shows that the 0 read right after run() comes from the statement of frame
    // 0, which run() applies at once.
    n->setOpacity(200);
    anims->registArgument("n", "k", 1.0);
    int ended = 0;
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.1, 1, n, "", [&] { ++ended; });
    EXPECT_EQ(n->opacity, 0);
    // 0 for the first 0.1 s (6 frames), then 255 * (s - 0.1) / 1.5, reaching 255 at 1.6 s (frame 96).
    for (int k = 1; k <= 96; ++k) {
        step(1);
        // Frame 0 holds for 6 engine frames and the other 15 take 6 each, which makes the 90. At k
        // = 51, for example, 255 * 45 / 90 gives 127.5.
        const double expected = k <= 6 ? 0.0 : 255.0 * (k - 6) / 90.0;
        ASSERT_NEAR(n->opacity, expected, 1e-3) << "frame " << k;
        ASSERT_EQ(ended, k == 96 ? 1 : 0) << "frame " << k;
    }
    EXPECT_FALSE(playing(*n));
    // A normal end drops the arguments registered for the node, which stop() does not do.
    EXPECT_EQ(anims->store().nodeValue("n", "k"), nullptr);
    EXPECT_EQ(exitHandlers(*n), 1) << "a normal end leaves the exit handler";
    step(30);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(n->opacity, 255);
}

TEST_F(Keyframes, EndlessImageSequenceWrapsToItsFirstImageInTheSameFrame) {
    registAll({images("nemoani", {"1.png", "2.png", "3.png", "3.png"})});
    auto n = node("nemo", "Sprite");
    // No pass count means endless. An image is set when its frame time has run out, not when it
    // begins, so the first call comes at tick 6 and none from run() itself.
    anims->run("nemoani", 0, 0, std::nullopt, 0.1, std::nullopt, n);
    step(41);
    // Each frame time is 6 engine frames; after the wrap, frame 0 has used one of frame 1's.
    const std::vector<ImageCall> expected = {
        {6, "nemo", "1.png"},  {12, "nemo", "2.png"}, {18, "nemo", "3.png"}, {24, "nemo", "3.png"},
        {24, "nemo", "1.png"}, {29, "nemo", "2.png"}, {35, "nemo", "3.png"}, {41, "nemo", "3.png"},
        {41, "nemo", "1.png"},
    };
    EXPECT_EQ(imageCalls, expected);
    EXPECT_TRUE(playing(*n));
}

// The default type of node() is "Node", so the channel 11 statements run on it without reaching
// the setImage hook.
TEST_F(Keyframes, ImagesChangeOnlyOnSpriteNodes) {
    registAll({images("nemoani", {"1.png", "2.png"})});
    auto plain = node("plain");
    anims->run("nemoani", 0, 0, std::nullopt, 0, 1, plain);
    step(3);
    EXPECT_TRUE(imageCalls.empty());
}

TEST_F(Keyframes, LaterPassesStartAtFrameZero) {
    registAll({images("여덟", {"f0", "f1", "f2", "f3", "f4", "f5", "f6", "f7"})});
    auto n = node("n", "Sprite");
    int ended = 0;
    // Starts at frame 5 with two passes. The start frame counts for the first pass alone: that one
    // shows f5 to f7, the second f0 to f7, eleven images in all. The last comes at tick 59, so 60
    // steps cover the end.
    anims->run("여덟", 0, 5, std::nullopt, 0.1, 2, n, "", [&] { ended += 1; });
    step(60);
    const std::vector<ImageCall> expected = {
        {6, "n", "f5"},  {12, "n", "f6"}, {18, "n", "f7"}, {18, "n", "f0"}, {23, "n", "f1"}, {29, "n", "f2"},
        {35, "n", "f3"}, {41, "n", "f4"}, {47, "n", "f5"}, {53, "n", "f6"}, {59, "n", "f7"},
    };
    EXPECT_EQ(imageCalls, expected);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(playing(*n));
}

TEST_F(Keyframes, AFrameTimeOfZeroCompletesOneFramePerEngineFrame) {
    registAll({images("여덟", {"f0", "f1", "f2", "f3"})});
    auto n = node("n", "Sprite");
    int ended = 0;
    // The end frame is exclusive: from 1 up to 3 the pass has frames 1 and 2. run() completes
    // frame 1 itself and the first engine frame completes frame 2.
    anims->run("여덟", 0, 1, 3, 0, 1, n, "", [&] { ++ended; });
    EXPECT_EQ(paths(), (std::vector<std::string>{"f1"})) << "the step of run shows the start frame in full";
    step(1);
    EXPECT_EQ(paths(), (std::vector<std::string>{"f1", "f2"}));
    EXPECT_EQ(ended, 1) << "the given end frame 3 ends the pass before f3";
}

TEST_F(Keyframes, RunningAgainStopsTheOlderWithoutItsCallback) {
    registAll({fade("정비례페이드인2", 15, 0, 255), fade("아웃", 15, 255, 0)});
    auto n = node("n");
    int first = 0, second = 0;
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.01, 1, n, "", [&] { ++first; });
    // Five engine frames are about 0.083 s, while the 16 frames of 0.01 s need 0.16 s, so the
    // first fade is still under way when the second replaces it.
    step(5);
    anims->run("아웃", 0, 0, std::nullopt, 0.01, 1, n, "", [&] { ++second; });
    EXPECT_EQ(n->opacity, 255);
    step(40);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(n->opacity, 0);
}

TEST_F(Keyframes, ForcingToTheEndAppliesTheRemainingFramesInOrderAndCallsBackOnce) {
    registAll({fade("정비례페이드인2", 15, 0, 255), images("네장", {"f0", "f1", "f2", "f3"})});
    auto letter = node("letter");
    int ended = 0;
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.01, 1, letter, "", [&] { ++ended; });
    step(5);
    ASSERT_LT(letter->opacity, 255);
    // Unlike a normal end, a forced one also takes the exit handler off the node. The second call
    // further down finds nothing playing and must not run the callback again.
    anims->forceFinalNodeAndStop(*letter);
    EXPECT_EQ(letter->opacity, 255);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(playing(*letter));
    EXPECT_EQ(exitHandlers(*letter), 0);
    step(20);
    anims->forceFinalNodeAndStop(*letter);
    EXPECT_EQ(ended, 1);

    auto sprite = node("sprite", "Sprite");
    // An endless animation is forced through the rest of its current pass only. run() shows f0,
    // the step f1, and the forced end adds f2 and f3 without wrapping back to f0.
    anims->run("네장", 0, 0, std::nullopt, 0, std::nullopt, sprite);
    step(1);
    anims->forceFinalNodeAndStop(*sprite);
    EXPECT_EQ(paths(), (std::vector<std::string>{"f0", "f1", "f2", "f3"}));
}

TEST_F(Keyframes, ACallbackOfAForcedEndMayStartTheNextAnimationOnTheNode) {
    registAll({fade("정비례페이드인2", 15, 0, 255), fade("아웃", 15, 255, 0)});
    auto n = node("n");
    // The callback calls run() while forceFinalNodeAndStop is still on the stack. Cleanup of the
    // old animation must therefore not touch the timer or the exit handler that the new one has
    // just put in place under the same names.
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.01, 1, n, "",
               [&] { anims->run("아웃", 0, 0, std::nullopt, 0.01, 1, n); });
    step(3);
    anims->forceFinalNodeAndStop(*n);
    ASSERT_TRUE(playing(*n));
    EXPECT_EQ(exitHandlers(*n), 1) << "the new animation keeps its exit handler";
    // Detaching shows that the remaining handler works: it is what stops the new animation's
    // timer.
    api().DetachDisplay(n);
    EXPECT_FALSE(playing(*n));
}

TEST_F(Keyframes, StopKeepsTheShownValuesAndArgumentsWithoutTheCallback) {
    registAll({fade("정비례페이드인2", 15, 0, 255)});
    auto n = node("n");
    anims->registArgument("n", "수", 2.0);
    // Registered as a text, the "3" has to come back as a std::string and not as a number, even
    // though it reads like one.
    anims->registArgument("n", "글", vm::Value("3"));
    int ended = 0;
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.01, 1, n, "", [&] { ++ended; });
    step(4);
    const double shown = n->opacity;
    // stop() leaves the opacity where the fade had got to and keeps the arguments, but removes the
    // exit handler and drops the callback.
    anims->stop(*n);
    step(20);
    EXPECT_EQ(n->opacity, shown);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(exitHandlers(*n), 0);
    ASSERT_NE(anims->store().nodeValue("n", "수"), nullptr);
    EXPECT_EQ(std::get<double>(*anims->store().nodeValue("n", "수")), 2.0);
    EXPECT_EQ(std::get<std::string>(*anims->store().nodeValue("n", "글")), "3");
    anims->stop(*n);  // nothing playing: nothing happens
}

TEST_F(Keyframes, ANodeLeavingTheSceneStopsItsTimerAndDropsItsArguments) {
    registAll({fade("정비례페이드인2", 15, 0, 255)});
    auto n = node("n");
    anims->registArgument("n", "k", 1.0);
    int ended = 0;
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.1, std::nullopt, n, "", [&] { ++ended; });
    step(3);
    // Detaching runs the node's exit handlers, so the timer and the arguments are gone before the
    // call returns, with no step needed. The test's own pointer keeps the node readable.
    api().DetachDisplay(n);
    EXPECT_FALSE(playing(*n));
    EXPECT_EQ(anims->store().nodeValue("n", "k"), nullptr);
    step(200);
    EXPECT_EQ(ended, 0);
}

TEST_F(Keyframes, ANodeGoneFromTheRegistryEndsItsAnimationQuietlyAtTheNextStep) {
    registAll({fade("정비례페이드인2", 15, 0, 255)});
    auto n = node("n");
    anims->registArgument("n", "k", 1.0);
    int ended = 0;
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.1, 1, n, "", [&] { ++ended; });
    // Erasing the entry directly goes round DetachDisplay and its exit handlers. The timer
    // survives until its next step, which finds no node under the id and cleans up without the
    // callback.
    api()._regist_.Display.erase("n");
    step(1);
    EXPECT_FALSE(playing(*n));
    EXPECT_EQ(anims->store().nodeValue("n", "k"), nullptr);
    EXPECT_EQ(ended, 0);
}

TEST_F(Keyframes, ANumericChannelWithoutAPreviousValueJumpsToTheCurrentOne) {
    // x and y from frame 5: relative to where the node stood at the start.
    registAll({animation("이동", {{5, {stmt(0, 100), stmt(1, -10)}}, {6, {stmt(0, 160), stmt(1, 50)}}})});
    auto n = node("n");
    n->setPosition(30.0, 40.0);
    // Frame 5 has no earlier key to interpolate from, so it applies at once: x is 30 + 100 = 130
    // and y is 40 - 10 = 30.
    anims->run("이동", 0, 5, std::nullopt, 0.1, 1, n);
    EXPECT_EQ(n->position(), (std::pair<double, double>{130, 30}));
    step(9);  // frame 6 at t = 0.5 (the step of frame 5 used 6 engine frames)
    // Frame 6 aims at 30 + 160 = 190 and 40 + 50 = 90. Three of its six engine frames have passed,
    // so the node is halfway, at 160 and 60.
    EXPECT_NEAR(n->position().first, 130 + 60 * 3 / 6.0, 1e-4);
    EXPECT_NEAR(n->position().second, 30 + 60 * 3 / 6.0, 1e-4);
}

TEST_F(Keyframes, ColourRotationAndScaleChannels) {
    // Channels 2 and 3 are the scales, 4 the rotation and 5 to 7 the colour parts. With a frame
    // time of 0 the whole track is applied inside run(), so no step follows.
    registAll({animation("색", {{0, {stmt(2, 2), stmt(3, 0.5), stmt(4, 90), stmt(5, 10), stmt(6, 20), stmt(7, 30)}}})});
    auto n = node("n");
    anims->run("색", 0, 0, std::nullopt, 0, 1, n);
    EXPECT_EQ(n->scaleX, 2);
    EXPECT_EQ(n->scaleY, 0.5);
    EXPECT_EQ(n->rotate, 90);
    EXPECT_EQ(n->color, (std::array<double, 3>{10, 20, 30}));
}

TEST_F(Keyframes, ChannelNineSetsTheNodeNameAndStartsOnlyRegisteredMacros) {
    registAll({animation("이벤트", {{0, {stmt(9, "")}}, {1, {stmt(9, "기록")}}, {2, {stmt(9, "없는매크로")}}})});
    int triggered = 0;
    // Counts writes to the node name variable. The empty statement of frame 0 still sets that
    // variable once, so the trigger fires although no macro starts.
    machine.vars().registVariableTrigger("t", "ZEK.노드이름", {[&] { ++triggered; }, json()});
    machine.vars().set("기록", vm::Value(""));
    auto n = node("노드1");
    const size_t threads = machine.loops().size();
    testing_support::LogCapture log;
    anims->run("이벤트", 0, 0, std::nullopt, 0, 1, n);
    EXPECT_EQ(machine.vars().get("ZEK.노드이름"), vm::Value("노드1"));
    EXPECT_EQ(triggered, 1);
    EXPECT_EQ(machine.loops().size(), threads) << "the empty text starts nothing";
    EXPECT_EQ(machine.vars().get("기록"), vm::Value(""));
    step(1);
    EXPECT_EQ(machine.vars().get("기록"), vm::Value("노드1;"));
    step(1);
    EXPECT_TRUE(log.contains("no macro named 없는매크로"));
    for (const auto& path : asked) EXPECT_EQ(path.find("없는매크로"), std::string::npos) << "no module was opened for it";
}

TEST_F(Keyframes, ChannelTenCallsOnlyFunctionsOfItsTable) {
    // "os.exit" is absent from the function table and is passed over, which lets frames 1 and 2
    // play. The opacity of 9 at frame 2 shows that the track got to its end.
    registAll({animation("호출", {{0, {stmt(10, "os.exit")}}, {1, {stmt(10, "세기")}}, {2, {stmt(8, 9)}}})});
    int calls = 0, ended = 0;
    anims->functions["세기"] = [&] { ++calls; };
    auto n = node("n");
    anims->run("호출", 0, 0, std::nullopt, 0, 1, n, "", [&] { ++ended; });
    step(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ended, 1) << "an unknown name does not hold the animation up";
    EXPECT_EQ(n->opacity, 9);
}

TEST_F(Keyframes, AMacroThatDeletesTheNodeMidStepLeavesTheRestOfTheFrameUnapplied) {
    registAll({animation("지움", {{0, {stmt(8, 10)}}, {2, {stmt(9, "지우기"), stmt(11, "after.png")}}, {3, {stmt(4, 99)}}})});
    auto n = node("n", "Sprite");
    anims->registArgument("n", "k", 1.0);
    int ended = 0;
    anims->run("지움", 0, 0, std::nullopt, 0, 1, n, "", [&] { ++ended; });
    // This step plays frame 1, which has no statements. The next one plays frame 2, where the
    // macro detaches the node, so the image after it in the same frame and the rotation of frame 3
    // are not applied.
    step(1);
    ASSERT_TRUE(playing(*n));
    step(1);
    EXPECT_EQ(api().FindNode("n"), nullptr);
    EXPECT_TRUE(n->isDestroyed);
    EXPECT_TRUE(imageCalls.empty());
    EXPECT_FALSE(playing(*n));
    EXPECT_EQ(anims->store().nodeValue("n", "k"), nullptr);
    step(5);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(n->opacity, 10);
    EXPECT_EQ(n->rotate, 0);
}

TEST_F(Keyframes, AMacroThatDeletesTheNodeInTheStepOfRunStartsNothingThatLasts) {
    registAll({animation("지움", {{0, {stmt(9, "지우기"), stmt(11, "after.png")}}, {1, {stmt(8, 99)}}})});
    auto n = node("n", "Sprite");
    int ended = 0;
    // The deletion happens before run() has returned. Nothing may be left behind for a node
    // already gone: the opacity keeps its 255 since frame 1 is not reached.
    anims->run("지움", 0, 0, std::nullopt, 0, 1, n, "", [&] { ++ended; });
    EXPECT_TRUE(n->isDestroyed);
    EXPECT_TRUE(imageCalls.empty());
    step(3);
    EXPECT_FALSE(playing(*n));
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(n->opacity, 255);
}

TEST_F(Keyframes, AMacroThatPlaysAnotherAnimationMidStepLeavesTheNewOneAlone) {
    registAll({animation("처음", {{0, {stmt(8, 10)}}, {1, {stmt(9, "다시"), stmt(8, 20)}}, {2, {stmt(8, 30)}}}),
               animation("다음", {{0, {stmt(8, 200)}}, {3, {stmt(8, 230)}}})});
    auto n = node("n");
    int firstEnded = 0;
    anims->run("처음", 0, 0, std::nullopt, 0, std::nullopt, n, "", [&] { ++firstEnded; });
    step(1);
    // The new animation's first step set 200; the older frame's own numbers came before the macro.
    EXPECT_EQ(n->opacity, 200);
    ASSERT_TRUE(playing(*n));
    // The older step goes on after the macro returns and must not write its own progress into the
    // timer that now belongs to "다음". curFrame 1 is the next frame to play, as frame 0 was applied
    // inside run().
    EXPECT_EQ(api().FindTimer(AnimMgr::timerId("n"))->userdata["name"], "다음");
    EXPECT_EQ(api().FindTimer(AnimMgr::timerId("n"))->userdata["curFrame"], 1);
    // Frames 1 to 3 give 210, 220 and 230, and the new animation ends with its own callback; the
    // replaced one has none.
    step(3);
    EXPECT_EQ(n->opacity, 230);
    EXPECT_EQ(againEnded, 1);
    EXPECT_EQ(firstEnded, 0);
}

TEST_F(Keyframes, LoopingTracksOfEndFrameZeroOrOneAdvanceOneFramePerEngineFrame) {
    registAll({animation("한장", {{0, {stmt(10, "세기")}}})});
    int calls = 0;
    anims->functions["세기"] = [&] { ++calls; };
    auto a = node("a");
    // A one-frame track wraps on each step, so a step must stop after one pass or it would not
    // return. run() makes one call and ten engine frames make ten more.
    anims->run("한장", 0, 0, std::nullopt, 0, std::nullopt, a);
    EXPECT_EQ(calls, 1);
    step(10);
    EXPECT_EQ(calls, 11);
    anims->stop(*a);

    auto b = node("b");
    // An explicit end frame of 0 behaves like the one-frame track: 11 further calls bring the
    // count to 22.
    anims->run("한장", 0, 0, 0, 0, std::nullopt, b);
    step(10);
    EXPECT_EQ(calls, 22);
    EXPECT_TRUE(playing(*b));
    anims->stop(*b);

    // The same with a frame time: one pass per frame time.
    auto c = node("c");
    // 0.05 s is 3 engine frames, so 30 of them make ten passes, and run() itself adds no call.
    anims->run("한장", 0, 0, std::nullopt, 0.05, std::nullopt, c);
    step(30);
    EXPECT_EQ(calls, 32);

    auto d = node("d");
    // A name without a track has nothing to play, yet an endless run of it stays alive and each
    // step still returns.
    anims->run("없음", 0, 0, std::nullopt, 0, std::nullopt, d);
    step(3);
    EXPECT_TRUE(playing(*d));
}

TEST_F(Keyframes, AnUnregisteredNameEndsWithItsCallbackOnceOneFrameTimeHasPassed) {
    auto n = node("n");
    int ended = 0;
    anims->run("없음", 0, 0, std::nullopt, 0.05, 1, n, "", [&] { ++ended; });
    step(2);
    EXPECT_EQ(ended, 0);
    step(1);
    EXPECT_EQ(ended, 1);
    anims->run(std::string("없음"), 0, 0, std::nullopt, 0, 1, n, "", [&] { ++ended; });
    EXPECT_EQ(ended, 2) << "with no frame time the step of run ends it";
    EXPECT_FALSE(playing(*n));
    // Without a node nothing is started and the callback is not run, so the count stays at 2.
    anims->run("없음", 0, 0, std::nullopt, 0, 1, nullptr, "", [&] { ++ended; });
    EXPECT_EQ(ended, 2);
}

TEST_F(Keyframes, ASavedTimerStartsAgainFromItsUserData) {
    registAll({fade("정비례페이드인2", 15, 0, 255)});
    auto n = node("n");
    n->setPosition(7.0, 8.0);
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.1, 1, n, "인자");
    // Twenty engine frames complete frames 0 to 2, at 6 each, and go two into frame 3, hence the
    // curFrame of 3 below.
    step(20);
    auto timer = api().FindTimer("n_ATL_TIMER");
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->time, 0.0);
    EXPECT_TRUE(timer->rep.value_or(false));
    // Copied, because ClearTimer below removes the timer. The data has to hold all the progress,
    // since the timer itself merely repeats with a time of 0.
    const json saved = timer->userdata;
    std::vector<std::string> keys;
    for (const auto& [k, v] : saved.items()) keys.push_back(k);
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"args", "curFrame", "default", "delta", "dt", "i", "loopCnt", "max",
                                              "name", "nodeId"}));
    // The position at the start is saved because the x and y channels are relative to it.
    EXPECT_EQ(saved["default"], (json{{"x", 7.0}, {"y", 8.0}}));
    EXPECT_EQ(saved["curFrame"], 3);
    EXPECT_EQ(saved["loopCnt"], 1);
    EXPECT_EQ(saved["args"], "인자");
    const double shown = n->opacity;

    api().ClearTimer();
    step(50);
    EXPECT_EQ(n->opacity, shown);
    int ended = 0;
    // Dumping and parsing takes the data through text, as a save would. A callback is not part of
    // that data, so it has to be given again.
    auto again = anims->restoreTimer(json::parse(saved.dump()), [&] { ++ended; });
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, "n_ATL_TIMER");
    step(75);  // the 76 frames left of 96
    EXPECT_EQ(ended, 0);
    step(1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(n->opacity, 255);
    // ClearTimer removed the timer but not the first exit handler, and restoring added a second
    // one.
    EXPECT_EQ(exitHandlers(*n), 2);

    testing_support::LogCapture log;
    json broken = saved;
    // A curFrame given as text or data that is not an object restores nothing: both calls return
    // null and log one line each.
    broken["curFrame"] = "3";
    EXPECT_EQ(anims->restoreTimer(broken), nullptr);
    EXPECT_EQ(anims->restoreTimer(json::array()), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
}

// CP949 bytes, not UTF-8: a save writes them in their encoded form and a load reads them back.
TEST_F(Keyframes, ASavedTimerKeepsTextsThatAreNotUtf8) {
    const std::string id = "\xb0\xa1", args = "\xc0\xce\xc0\xda", unknown = "\xc6\xe4\xc0\xcc\xb5\xe5";
    // Reads a saved text through native::scalarFromJson, which turns the encoded form back into
    // the original bytes, so the comparisons are made byte for byte.
    auto textAt = [](const json& data, const char* key) {
        auto scalar = native::scalarFromJson(data.at(key));
        return scalar ? scalar->text : std::string("(not a text)");
    };
    registAll({fade("정비례페이드인2", 15, 0, 255)});
    auto n = node(id);
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.1, 1, n, args);
    step(20);
    auto timer = api().FindTimer(AnimMgr::timerId(id));
    ASSERT_NE(timer, nullptr);
    std::string text;
    // nlohmann throws on dumping a string that is not valid UTF-8, so this passes only if the raw
    // bytes were encoded before they went into the data.
    ASSERT_NO_THROW(text = timer->userdata.dump());
    const double shown = n->opacity;
    api().ClearTimer();
    int ended = 0;
    auto again = anims->restoreTimer(json::parse(text), [&] { ++ended; });
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->id, AnimMgr::timerId(id));
    EXPECT_EQ(textAt(again->userdata, "nodeId"), id);
    EXPECT_EQ(textAt(again->userdata, "args"), args);
    EXPECT_EQ(n->opacity, shown);
    step(76);
    EXPECT_EQ(ended, 1) << "the node's animation went on from where it was saved";
    EXPECT_EQ(n->opacity, 255);

    // A name that is not UTF-8 names no animation, yet its timer can be saved until it ends.
    anims->run(unknown, 0, 0, std::nullopt, 0.05, 1, n, "", [&] { ++ended; });
    timer = api().FindTimer(AnimMgr::timerId(id));
    ASSERT_NE(timer, nullptr);
    ASSERT_NO_THROW(text = timer->userdata.dump());
    api().ClearTimer();
    // ClearTimer dropped the callback given to run(), so the one given here is the only one left.
    // The count goes from 1 to 2 at the third engine frame, when 0.05 s have passed.
    again = anims->restoreTimer(json::parse(text), [&] { ++ended; });
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(textAt(again->userdata, "name"), unknown);
    step(2);
    EXPECT_EQ(ended, 1);
    step(1);
    EXPECT_EQ(ended, 2);
}

TEST_F(Keyframes, StepsLeftBehindByTheManagerDoNothing) {
    registAll({fade("정비례페이드인2", 15, 0, 255)});
    auto n = node("n");
    anims->run("정비례페이드인2", 0, 0, std::nullopt, 0.1, 1, n);
    // Destroying the manager clears its timers too, so the two steps that follow run with no
    // animation left.
    anims.reset();
    EXPECT_EQ(api().FindTimer("n_ATL_TIMER"), nullptr);
    step(2);
    api().DetachDisplay(n);  // its exit handler outlives the manager
    EXPECT_TRUE(n->isDestroyed);
}

}  // namespace
