// "전환" through the real libdef.hbx and the game's transition program, on real pixels: a rule
// picture black on its left half and white on its right carries a red screen into a blue picture;
// the thread goes on one frame later; times of 0 and below, pictures that cannot be loaded, threads
// that ended meanwhile, and the timer rebuilt from its stored kind.
#include "PictureCommandFixture.h"

#include "LogCapture.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/media/Shader.h"
#include "api/textwindow/DialogConfig.h"

namespace {

using apitest::kBlack;
using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::near;
using engine::Color4B;

// Runs the transition command over a red screen and checks the pixels, the shader's threshold, the
// timers and the moment the script goes on. The command puts a capture of the old screen under the
// given id and draws it with a shader; a transitionStep timer raises the threshold each frame
// towards 1, and the destination appears first where the rule picture is dark. At the end the
// shader is destroyed and the timer stops. A frame is a sixtieth of a second, so the frame counts
// follow from the times given.
constexpr Color4B kRuleBlack{0, 0, 0, 255};
constexpr Color4B kRuleWhite{255, 255, 255, 255};

class TransitionTest : public commandtest::PictureCommandTest {
protected:
    void SetUp() override {
        PictureCommandTest::SetUp();
        bg_ = sprite("bg", picture("bg.png", kRed, 1280, 720), 640, 360);
        picture("dest.png", kBlue, 1280, 720);
        picture("rule.png", kRuleBlack, kRuleWhite, 64, 36);
    }
    // The command, then a line that marks when the thread went on.
    void transition(const std::string& args) {
        runBody("  call 전환(" + args + ")\n  set 다음 = 1\n");
    }
    std::vector<std::shared_ptr<kova::Timer>> steps() { return timersOfKind("transitionStep"); }
    std::shared_ptr<kova::Sprite> bg_;
};

// With a time of 1 the threshold is 0.5 after 30 frames, above the level of the black half and
// below that of the white half, so the left is blue and the right still red. After 61 frames the
// fade has run out on both sides.
TEST_F(TransitionTest, TheRulePictureDecidesWhereTheDestinationComesFirst) {
    transition("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=1");
    auto capture = std::dynamic_pointer_cast<kova::Sprite>(api().FindNode("bg"));
    ASSERT_NE(capture, nullptr);
    EXPECT_NE(capture, bg_) << "the capture took the id";
    auto shader = shaderOf("bg");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->fsh, "transition.fsh");
    ASSERT_NE(shader->program, nullptr);

    struct Sample {
        int ticks;  // frames run so far
        Color4B left, right;
    } samples[] = {{0, kRed, kRed}, {30, kBlue, kRed}, {61, kBlue, kBlue}};
    int ran = 0;
    for (const auto& s : samples) {
        SCOPED_TRACE(s.ticks);
        frames(s.ticks - ran);
        ran = s.ticks;
        const engine::Image img = snapshot();
        EXPECT_TRUE(near(at(img, 320, 360), s.left, 3)) << "under black";
        EXPECT_TRUE(near(at(img, 960, 360), s.right, 3)) << "under white";
    }
    EXPECT_TRUE(shader->isDestroyed) << "finalised once past 1";
    EXPECT_EQ(api().FindShader(shader->id), nullptr);
    EXPECT_TRUE(steps().empty());
    // 61 frames of a sixtieth come to more than 1, so this also shows that the last value is held
    // at exactly 1.
    EXPECT_EQ(uniform(*shader, "threshold"), 1.0);
}

TEST_F(TransitionTest, TheNextInstructionRunsOneFrameLater) {
    transition("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=1.5");
    // The command leaves its thread waiting, so the line after it has not run yet; one frame later
    // it has, long before the 90 frames of the fade are over.
    EXPECT_TRUE(var("다음").isNil());
    frames(1);
    EXPECT_EQ(num("다음"), 1);
    EXPECT_EQ(steps().size(), 1u) << "the transition goes on";
}

TEST_F(TransitionTest, TheOldScreenIsClearedButPreservedNodesAndTheirTextWindowStay) {
    auto keep = sprite("keep", picture("green.png", kGreen, 100, 100), 100, 100);
    keep->setPreserve(true);
    keep->setZ(10);
    auto gone = sprite("gone", picture("green.png", kGreen, 100, 100), 1100, 100);
    useTextWindow(kova::ColorList{60, 60, 60, 122}, 0.0);
    runBody("  text \"안녕\"\n");
    frames(2);
    // The window has to be up before the transition, or finding it gone afterwards would prove
    // nothing.
    ASSERT_NE(api().FindNode("KOVA_dialog_background"), nullptr);

    transition("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=1");
    EXPECT_EQ(api().FindNode("KOVA_dialog_background"), nullptr) << "the text window is cleared";
    EXPECT_EQ(api().FindNode("gone"), nullptr);
    EXPECT_EQ(api().FindNode("keep"), keep);
    frames(61);
    const engine::Image img = snapshot();
    EXPECT_TRUE(near(at(img, 100, 100), kGreen, 3)) << "a preserved node above the capture stays on top";
    EXPECT_TRUE(near(at(img, 1100, 100), kBlue, 3));
}

TEST_F(TransitionTest, TheCapturesRecordDescribesTheDestinationAtItsSizeAndPlace) {
    transition("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=1, 크기=\"두배\"");
    auto capture = std::dynamic_pointer_cast<kova::Sprite>(api().FindNode("bg"));
    ASSERT_NE(capture, nullptr);
    // The sprite's fields describe the destination although its pixels are a capture of the
    // screen. The doubled scale is therefore kept in the fields and in the saved record, while the
    // engine node draws at 1 so that the capture is not enlarged a second time.
    EXPECT_EQ(std::get<std::string>(capture->path), "dest.png");
    EXPECT_EQ(capture->scaleX, 2);
    EXPECT_EQ(capture->scaleY, 2);
    EXPECT_EQ(capture->_x.toNumber(), 640);
    EXPECT_EQ(capture->_y.toNumber(), 360);
    EXPECT_EQ(capture->node->scaleX(), 1) << "drawn as it was captured";
    const nlohmann::json record = capture->serialize();
    EXPECT_EQ(record["scaleX"], 2);
}

// At scale 1 and centred on (640, 360), the 200 by 100 picture covers x 540 to 740 and y 310 to
// 410. The sample at y 330 lies in its upper half and the one at 390 in its lower half; 40 frames
// are past the 30 that 0.5 seconds take.
TEST_F(TransitionTest, ADestinationSmallerThanTheScreenCoversOnlyItsOwnPlace) {
    // Green on the top half, blue on the bottom: the picture is the right way up.
    engine::Image img{200, 100, {}};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x) {
            const Color4B c = y < 50 ? kGreen : kBlue;
            img.pixels.insert(img.pixels.end(), {c.r, c.g, c.b, c.a});
        }
    auto bytes = engine::encodePng(img);
    root_.write("small.png", std::string(bytes.begin(), bytes.end()));
    transition("아이디=\"bg\", 이미지=\"small.png\", 인자이미지=\"rule.png\", 시간=0.5, 크기=\"1,1\"");
    frames(40);
    const engine::Image shot = snapshot();
    EXPECT_TRUE(near(at(shot, 640, 330), kGreen, 3));
    EXPECT_TRUE(near(at(shot, 640, 390), kBlue, 3));
    EXPECT_TRUE(near(at(shot, 100, 100), kBlack, 3)) << "nothing outside the destination";
}

// A time of 0 or below shows the destination from the first tick: the program gets 1, never an
// infinite or negative value, and the shader is finalised at once.
TEST_F(TransitionTest, ATimeOfZeroOrBelowShowsTheDestinationFromTheFirstTick) {
    for (const char* seconds : {"0", "-1", "\"0\""}) {
        SCOPED_TRACE(seconds);
        // The pass before left its capture under this id, so the red picture is put back to give
        // each time the same start.
        bg_ = sprite("bg", "bg.png", 640, 360);
        transition(std::string("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=") + seconds);
        auto shader = shaderOf("bg");
        ASSERT_NE(shader, nullptr);
        frames(1);
        EXPECT_EQ(uniform(*shader, "threshold"), 1.0);
        EXPECT_TRUE(shader->isDestroyed);
        EXPECT_TRUE(steps().empty());
        EXPECT_EQ(num("다음"), 1);
        const engine::Image img = snapshot();
        EXPECT_TRUE(near(at(img, 960, 360), kBlue, 3));
        // Cleared so that the next pass cannot read the 1 left by this one and pass without its
        // thread having gone on.
        vm().vars().set("다음", vm::Value());
    }
}

TEST_F(TransitionTest, WithoutATimeItLastsOneSecond) {
    transition("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\"");
    auto shader = shaderOf("bg");
    ASSERT_NE(shader, nullptr);
    frames(30);
    EXPECT_NEAR(uniform(*shader, "threshold"), 0.5, 1e-6);
    frames(31);
    EXPECT_TRUE(shader->isDestroyed);
}

// A missing rule picture costs only the effect: the destination is shown at once without a shader.
// Without a usable destination nothing is left under the id and the screen is black. The absolute
// path names the file SetUp wrote, so there it is the form of the path that stops the load, not a
// missing file. In each case the script still goes on after one frame.
TEST_F(TransitionTest, PicturesThatCannotBeLoadedStillResumeTheThread) {
    struct Case {
        const char* name;
        std::string args;
        std::string printed;
        bool destination;  // the destination picture is up under the id
    } cases[] = {
        {"no rule picture", "이미지=\"dest.png\", 인자이미지=\"none.png\"", "rule picture 'none.png'", true},
        {"no destination", "이미지=\"none.png\", 인자이미지=\"rule.png\"", "picture 'none.png'", false},
        {"no names", "", "cannot be loaded", false},
        {"a climbing path", "이미지=\"../dest.png\", 인자이미지=\"rule.png\"", "../dest.png", false},
        {"an absolute path", "이미지=\"" + root_.path("dest.png") + "\", 인자이미지=\"rule.png\"", "dest.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::LogCapture log;
        bg_ = sprite("bg", "bg.png", 640, 360);
        printed.clear();
        transition("아이디=\"bg\", 시간=1" + (c.args.empty() ? "" : ", " + c.args));
        // The message may reach the script's printed lines or the log, and either is accepted.
        EXPECT_TRUE(printedLine(c.printed) || log.contains(c.printed));
        frames(1);
        EXPECT_EQ(num("다음"), 1);
        EXPECT_TRUE(steps().empty());
        auto node = std::dynamic_pointer_cast<kova::Sprite>(api().FindNode("bg"));
        EXPECT_EQ(node != nullptr, c.destination);
        const engine::Image img = snapshot();
        if (c.destination) {
            EXPECT_FALSE(node->shaderID);
            EXPECT_TRUE(near(at(img, 960, 360), kBlue, 3));
        } else {
            EXPECT_TRUE(near(at(img, 960, 360), kBlack, 3)) << "nothing under the id";
        }
        vm().vars().set("다음", vm::Value());
    }
}

TEST_F(TransitionTest, AThreadThatEndedMeanwhileIsNotResumedNorOneThatTookItsPlace) {
    transition("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=1");
    // The waiting thread ends before its resume is due. The thread started next is paused too, so
    // a late resume that reached it would set 재개 within the two frames below.
    vm().discardThreads();
    runBody("  call 멈춤()\n  set 재개 = 1\n");
    ASSERT_EQ(liveThreads(), 1);
    const int index = vm().loops().back()->index;
    frames(2);
    EXPECT_TRUE(var("재개").isNil()) << "the paused thread of another command stays paused";
    EXPECT_TRUE(var("다음").isNil());
    vm().resume(index);
    EXPECT_EQ(num("재개"), 1) << "and it is the one waiting at that index";
}

TEST_F(TransitionTest, TheStepRebuiltFromItsKindCarriesTheFadeToItsEndAndResumesNothing) {
    transition("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=1");
    frames(1);
    auto shader = shaderOf("bg");
    ASSERT_NE(shader, nullptr);
    // The original timer is stopped so that only the rebuilt one can move the threshold.
    for (const auto& t : steps()) t->stop();

    runBody("  call 멈춤()\n  set 재개 = 1\n");
    kova::TimerRecord r;
    r.time = 0.0;
    r.loop = true;
    // The record starts halfway, while the live shader has only had one frame. A first step to 0.5
    // + 1/60 therefore shows that the timer counts on from the record; the other half takes about
    // 30 frames, well within the 40 that follow.
    r.userdata = {{"delta", 0.5}, {"threshold", 0.5}, {"sid", shader->id}, {"max", 1}, {"ssId", "bg"}};
    auto rebuilt = api().handlerKinds().restoreTimer({"transitionStep"}, r);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    frames(1);
    EXPECT_NEAR(uniform(*shader, "threshold"), 0.5 + 1.0 / 60, 1e-9);
    frames(40);
    EXPECT_TRUE(shader->isDestroyed);
    EXPECT_TRUE(var("재개").isNil());
}

TEST_F(TransitionTest, APictureUnderTheIdReplacesTheCaptureAndTheTimerStillEndsTheShader) {
    transition("아이디=\"bg\", 이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=1");
    auto shader = shaderOf("bg");
    ASSERT_NE(shader, nullptr);
    frames(10);
    auto next = sprite("bg", "dest.png", 640, 360);
    EXPECT_EQ(api().FindNode("bg"), next);
    // Together with the 10 frames before, this makes 70, past the 60 of the fade. The timer has to
    // finish the shader although the sprite that showed it has been replaced.
    frames(60);
    EXPECT_TRUE(shader->isDestroyed);
    EXPECT_TRUE(near(pixel(960, 360), kBlue, 3));
}

TEST_F(TransitionTest, AnEmptyIdAttachesACaptureThatIsNotRegistered) {
    // The old picture is cleared and the capture has no id to be registered under, so the count
    // falls by one; only the pixels can show that the capture is there.
    const size_t nodes = api()._regist_.Display.size();
    transition("이미지=\"dest.png\", 인자이미지=\"rule.png\", 시간=1");
    EXPECT_EQ(api()._regist_.Display.size(), nodes - 1) << "only the old picture went";
    frames(61);
    EXPECT_TRUE(near(pixel(960, 360), kBlue, 3)) << "the capture is on screen";
}

}  // namespace
