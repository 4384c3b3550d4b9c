// "필터" and "필터삭제" through the real libdef.hbx and the game's own shader sources, on real pixels:
// what each program draws at threshold 0 and 1, the uniforms each filter is made with, screen
// captures, the fades and their stored kinds.
#include "PictureCommandFixture.h"

#include <functional>
#include <vector>

#include "LogCapture.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"
#include "api/media/Shader.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/RenderTexture.h"
#include "api/textwindow/DialogConfig.h"

namespace {

using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::near;
using kova::Shader;

// The weights add up to 1, so white stays 255, and the added 0.5 makes the truncating cast round
// to the nearest value. For example, a colour of 220, 30, 40 sums to 87.95 and gives 88.
engine::Color4B grey(engine::Color4B c) {
    auto g = static_cast<uint8_t>(0.299 * c.r + 0.587 * c.g + 0.114 * c.b + 0.5);
    return {g, g, g, 255};
}

// Subtracting a uint8_t promotes to int, so each channel needs its cast back to fit the braces
// without a narrowing error. Alpha is set to 255, not inverted.
engine::Color4B inverted(engine::Color4B c) {
    return {static_cast<uint8_t>(255 - c.r), static_cast<uint8_t>(255 - c.g), static_cast<uint8_t>(255 - c.b), 255};
}

// Runs the two commands as one-line scripts on top of the picture fixture. The tests then look at
// three things the call leaves behind: the shader on the node, the registered timers and the
// pixels on the screen.
class FilterCommandTest : public commandtest::PictureCommandTest {
protected:
    // The arguments are pasted between the parentheses as script text, so string values must bring
    // their own escaped quotes and the caller writes the commas.
    void filter(const std::string& args) { runBody("  call 필터(" + args + ")\n"); }
    void removeFilter(const std::string& args) { runBody("  call 필터삭제(" + args + ")\n"); }
    // The helper decides how many frames to run and calls back for them, because frames is a
    // member that it cannot reach itself.
    void settle() {
        apitest::settlePictures(director(), [this](int n) { frames(n); });
    }
    // The real text window along the bottom of the screen on an opaque green box, typing a letter
    // every three frames.
    void showTextWindow(const std::string& text) {
        // The tests step 1/60 s a frame, so 0.05 s a letter comes to three frames.
        useTextWindow(kova::ColorList{0, 200, 0, 255}, 0.05);
        runBody("  text \"" + text + "\"\n");
    }
};

TEST_F(FilterCommandTest, GreyscaleOnAColouredPictureReadsGreyAndMakesNoCapture) {
    sprite("pic", picture("red.png", kRed), 640, 360);
    // Counted after the sprite is there, so a capture node made by the filter would show up as one
    // more. The pixel below is read with no frames run in between, which is what proves full
    // strength at once.
    const size_t nodes = api()._regist_.Display.size();
    filter("아이디=\"pic\", 타입=\"흑백\"");
    EXPECT_TRUE(near(pixel(640, 360), grey(kRed), 2)) << "at full strength at once";
    EXPECT_EQ(api()._regist_.Display.size(), nodes);
    EXPECT_EQ(std::dynamic_pointer_cast<kova::RenderTexture>(api().FindNode("pic")), nullptr);
}

TEST_F(FilterCommandTest, EveryProgramCompilesAndLeavesThePictureAsItIsAtThresholdZero) {
    struct Case {
        // The type goes into the script call as it stands. An empty full means that no single
        // colour describes the result, so that row has only its program and its threshold 0
        // picture checked.
        const char* type;
        std::optional<engine::Color4B> full;  // the left half (red) at threshold 1, where one colour says it
    } cases[] = {
        {"블러", std::nullopt},
        {"흑백", grey(kRed)},
        {"세피아", engine::Color4B{117, 104, 81, 255}},
        {"모자이크", std::nullopt},
        {"펜선", std::nullopt},
        {"LED", std::nullopt},
        {"빛샘", std::nullopt},
        {"반전", engine::Color4B{255 - kRed.r, 255 - kRed.g, 255 - kRed.b, 255}},
        {"빛번짐", std::nullopt},
        {"노이즈", std::nullopt},
        {"실루엣", engine::Color4B{0, 255, 0, 255}},
    };
    // Centred on 640,360, the 400 x 200 picture covers x 440 to 840 and y 260 to 460. So 540 and
    // 740 are the middles of the red and blue halves, and 460,290 lies just inside a corner.
    const std::string striped = picture("striped.png", kRed, kBlue, 400, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        // The capture has to exist before the filter is made, so that what is logged while the
        // program is built can be quoted in the failure message.
        testing_support::LogCapture log;
        sprite("pic", striped, 640, 360);
        // The colour is handed to all the types, but among the expected colours only the
        // silhouette's follows it.
        filter(std::string("아이디=\"pic\", 색상=\"0,255,0\", 타입=\"") + c.type + "\"");
        auto s = shaderOf("pic");
        // A fatal check, since s is dereferenced right after. A failure here ends the whole test,
        // and the types further down the table are then not tried.
        ASSERT_NE(s, nullptr);
        EXPECT_NE(s->program, nullptr) << (log.lines().empty() ? "" : log.lines().front());
        EXPECT_EQ(uniform(*s, "threshold"), 1);
        if (c.full) {
            EXPECT_TRUE(near(pixel(540, 360), *c.full, 3));
        }
        // This is the shader the picture is already drawn with, so the next snapshot shows the
        // change without another call of the command.
        s->setUniformFloat("threshold", 0.0);
        const engine::Image img = snapshot();
        EXPECT_TRUE(near(at(img, 540, 360), kRed, 3)) << "left half";
        EXPECT_TRUE(near(at(img, 740, 360), kBlue, 3)) << "right half";
        EXPECT_TRUE(near(at(img, 460, 290), kRed, 3)) << "near a corner";
        // The sprite is taken off so that the next type starts from a new, unfiltered one under
        // the same id.
        api().DetachDisplay(api().FindNode("pic"));
        frames(1);
    }
}

// At threshold 1 every filter visibly changes a picture of fine detail (5-pixel red and white
// squares): a program that ignored its threshold, or drew nothing new, reads as the picture itself.
TEST_F(FilterCommandTest, EveryFilterAtFullStrengthChangesAPictureOfFineDetail) {
    // Integer division numbers the 5-pixel squares, and the parity of the two numbers picks the
    // colour. Pixel 7,3 gives 1 + 0, odd, so red; pixel 7,8 gives 1 + 1, even, so white.
    apitest::writePng(root_, "checker.png", apitest::painted(300, 150, [](int x, int y) {
                          return (x / 5 + y / 5) % 2 ? kRed : engine::Color4B{255, 255, 255, 255};
                      }));
    // The mean difference per channel over the picture's box, 0 to 255.
    auto difference = [](const engine::Image& a, const engine::Image& b) {
        double sum = 0;
        int n = 0;
        // The 300 x 150 picture covers x 490 to 790 and y 285 to 435. The box stays a few pixels
        // inside it, so the background at the edges adds nothing to the mean.
        for (int y = 290; y < 430; ++y)
            for (int x = 500; x < 780; ++x, ++n) {
                // The channels are promoted to int before the subtraction, so a negative
                // difference reaches std::abs intact instead of wrapping.
                const auto p = at(a, x, y), q = at(b, x, y);
                sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            }
        return sum / (3.0 * n);
    };
    for (const char* type : {"블러", "흑백", "세피아", "모자이크", "펜선", "LED", "빛샘", "반전", "빛번짐", "노이즈", "실루엣"}) {
        SCOPED_TRACE(type);
        sprite("pic", "checker.png", 640, 360);
        filter(std::string("아이디=\"pic\", 타입=\"") + type + "\"");
        auto s = shaderOf("pic");
        ASSERT_NE(s, nullptr);
        const engine::Image full = snapshot();
        s->setUniformFloat("threshold", 0.0);
        const engine::Image none = snapshot();
        // Both snapshots show the same sprite, and only the threshold differs. As a measure for
        // the limit of 8: greyscale leaves the white squares alone and moves the red ones by about
        // 79 per channel, a mean near 40.
        EXPECT_GT(difference(full, none), 8.0);
        api().DetachDisplay(api().FindNode("pic"));
        frames(1);
    }
}

TEST_F(FilterCommandTest, EachFilterIsMadeWithTheUniformsOfItsArguments) {
    // A strength of 28 reaches the blur as 0.028, and one that is not a number gives the same
    // 0.014 as none at all. Silhouette pieces that are missing or not numbers count as 0, so
    // "10,abc" becomes 10, 0, 0. An empty uniform list leaves just the vertex shader and the id to
    // check.
    struct Case {
        const char* args;
        const char* vsh;
        std::vector<std::pair<const char*, double>> uniforms;
    } cases[] = {
        {"타입=\"블러\"", "filter/gaussianblur_h.vsh", {{"power", 0.014}}},
        {"타입=\"블러\", 강도=28, 방향=\"상하\"", "filter/gaussianblur_v.vsh", {{"power", 0.028}}},
        {"타입=\"블러\", 강도=\"세게\", 방향=\"좌우\"", "filter/gaussianblur_h.vsh", {{"power", 0.014}}},
        {"타입=\"모자이크\"", "filter/mosaic.vsh", {{"pixel", 0.01}}},
        {"타입=\"LED\"", "filter/led.vsh", {{"pixelsNum", 100}}},
        {"타입=\"LED\", 갯수=\"많이\"", "filter/led.vsh", {{"pixelsNum", 100}}},
        {"타입=\"LED\", 갯수=50", "filter/led.vsh", {{"pixelsNum", 50}}},
        {"타입=\"빛번짐\"", "filter/bloom.vsh", {{"power", 7}}},
        {"타입=\"빛번짐\", 강도=3", "filter/bloom.vsh", {{"power", 3}}},
        {"타입=\"노이즈\"", "filter/noise.vsh", {{"nums", 400}}},
        {"타입=\"실루엣\"", "filter/silhouette.vsh", {{"_r", 0}, {"_g", 0}, {"_b", 0}}},
        {"타입=\"실루엣\", 색상=\"10,abc\"", "filter/silhouette.vsh", {{"_r", 10}, {"_g", 0}, {"_b", 0}}},
        {"타입=\"반전\", 방향=\"상하\"", "filter/reverse.vsh", {}},
    };
    const std::string red = picture("red.png", kRed);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        sprite("pic", red, 640, 360);
        filter(std::string("아이디=\"pic\", ") + c.args);
        auto s = shaderOf("pic");
        ASSERT_NE(s, nullptr);
        // The blur's direction shows in the vertex shader's name and not in a uniform: _v for up
        // and down, _h for sideways or when no direction is given.
        EXPECT_EQ(s->vsh, c.vsh);
        for (const auto& [name, value] : c.uniforms) EXPECT_DOUBLE_EQ(uniform(*s, name), value) << name;
        EXPECT_TRUE(s->id.starts_with("AUTO_")) << "a generated id";
    }
}

TEST_F(FilterCommandTest, AMissingIdCapturesTheVisibleNodesWhileTheEnginesNodesStayUnfilteredOnTop) {
    auto bg = sprite("bg", picture("red.png", kRed, 200, 200), 300, 300);
    // The id beginning with KOVA_ is what marks this as one of the engine's own nodes. It stands
    // apart from bg, so each can be sampled without the other.
    auto window = sprite("KOVA_dialog_background", picture("green.png", kGreen, 200, 200), 900, 300);
    window->setZ(9000);
    auto hidden = sprite("hidden", picture("blue.png", kBlue, 100, 100), 600, 600);
    hidden->setVisible(false);

    filter("아이디=\"필터1\", 타입=\"흑백\"");
    auto capture = std::dynamic_pointer_cast<kova::RenderTexture>(api().FindNode("필터1"));
    ASSERT_NE(capture, nullptr);
    // The exact list proves two exclusions at once: the engine's node and the node that was
    // already hidden.
    EXPECT_EQ(capture->renderList, std::vector<std::string>{"bg"});
    frames(1);
    EXPECT_TRUE(near(pixel(300, 300), grey(kRed), 3)) << "seen through the capture";
    EXPECT_TRUE(near(pixel(900, 300), kGreen, 3)) << "the engine's node is not captured";
    // The captured node is hidden itself and reaches the screen through the capture alone.
    // Removing the filter therefore has to show it again, as checked below.
    EXPECT_FALSE(bg->isVisible());

    // The same id again: the capture is reused and takes a new shader; the first one stays.
    auto first = shaderOf("필터1");
    filter("아이디=\"필터1\", 타입=\"반전\"");
    EXPECT_EQ(api().FindNode("필터1"), capture);
    EXPECT_NE(shaderOf("필터1"), first);
    EXPECT_EQ(api().FindShader(first->id), first);
    frames(1);
    // The inverse of the plain red. Were the greyscale still applied underneath, all three
    // channels would read about 167, which is 255 - 88.
    EXPECT_TRUE(near(pixel(300, 300), {35, 225, 215, 255}, 3));

    removeFilter("아이디=\"필터1\"");
    EXPECT_EQ(api().FindNode("필터1"), nullptr);
    EXPECT_TRUE(bg->isVisible());
    // Only nodes that the capture took in are shown again, so one that the script had hidden
    // itself must not appear as a side effect.
    EXPECT_FALSE(hidden->isVisible()) << "a node hidden before stays hidden";
    frames(1);
    EXPECT_TRUE(near(pixel(300, 300), kRed, 3));
}

TEST_F(FilterCommandTest, ATypeThatNamesNoFilterLeavesAnUnfilteredCaptureAndEmptyArgumentsDoNothing) {
    sprite("bg", picture("red.png", kRed, 200, 200), 300, 300);
    const size_t shaders = api()._regist_.Shaders.size();
    filter("아이디=\"\", 타입=\"흑백\"");
    filter("아이디=\"c\", 타입=\"\"");
    EXPECT_EQ(api().FindNode("c"), nullptr);
    // Leaving the type out differs from passing an empty one: the empty type above made nothing,
    // while this call makes a capture with no shader on it.
    filter("아이디=\"c\"");
    ASSERT_NE(std::dynamic_pointer_cast<kova::RenderTexture>(api().FindNode("c")), nullptr);
    EXPECT_FALSE(api().FindNode("c")->shaderID);
    EXPECT_EQ(api()._regist_.Shaders.size(), shaders);
    frames(1);
    EXPECT_TRUE(near(pixel(300, 300), kRed, 3));
    removeFilter("아이디=\"c\"");
    EXPECT_NE(api().FindNode("c"), nullptr) << "nothing to take away from a capture without a filter";
}

TEST_F(FilterCommandTest, AFadeInRisesOneValuePerFrameAndTheProgramNeverGetsMoreThanOne) {
    sprite("pic", picture("red.png", kRed), 640, 360);
    filter("아이디=\"pic\", 타입=\"흑백\", 시간=1");
    auto s = shaderOf("pic");
    ASSERT_NE(s, nullptr);
    auto timers = timersOfKind("filterFadeIn");
    ASSERT_EQ(timers.size(), 1u);
    auto timer = timers.front();
    // The timer refers to its shader by id instead of holding it, which is what lets a stored fade
    // be rebuilt later.
    EXPECT_EQ(kova::record::text(timer->userdata, "sid"), s->id);
    double previous = 0;
    int ticks = 0;
    // The limit of 200 turns a fade that never stops into a failed count below instead of an
    // endless loop.
    while (timer->playing && ticks < 200) {
        frames(1);
        ++ticks;
        const double t = timer->userdata["threshold"].get<double>();
        EXPECT_GT(t, previous);
        previous = t;
        EXPECT_LE(uniform(*s, "threshold"), 1.0);
        EXPECT_NEAR(uniform(*s, "threshold"), std::min(t, 1.0), 1e-9);
    }
    // Sixty steps of 1/60 come to about 1, and the timer stops once its value has passed 1, hence
    // 61. The tolerance of one frame covers the rounding in the sum.
    EXPECT_NEAR(ticks, 61, 1);
    EXPECT_GT(previous, 1) << "the timer's own value passes 1";
    EXPECT_EQ(uniform(*s, "threshold"), 1.0);
    EXPECT_TRUE(near(pixel(640, 360), grey(kRed), 2));
}

TEST_F(FilterCommandTest, TakingAFilterAwayAtOnce) {
    auto pic = sprite("pic", picture("red.png", kRed), 640, 360);
    filter("아이디=\"pic\", 타입=\"흑백\"");
    auto s = shaderOf("pic");
    removeFilter("아이디=\"pic\"");
    auto normal = shaderOf("pic");
    ASSERT_NE(normal, nullptr);
    // The picture does not go back to having no shader; it gets the plain one in place of the
    // filter's.
    EXPECT_EQ(normal->fsh, "filter/normal.fsh");
    EXPECT_EQ(api().FindShader(s->id), s) << "the filter's shader stays registered";
    EXPECT_TRUE(near(pixel(640, 360), kRed, 2));

    // An id that no node has must pass without effect, and so must a node that exists but has no
    // filter.
    removeFilter("아이디=\"없음\"");
    auto plainNode = kova::Node::create(api(), "plain");
    api().AttachDisplay(plainNode);
    removeFilter("아이디=\"plain\"");
    EXPECT_FALSE(plainNode->shaderID) << "a node without a filter gets nothing";
}

TEST_F(FilterCommandTest, AFadeOutOverTwoSecondsThenTheCaptureGoes) {
    auto bg = sprite("bg", picture("red.png", kRed, 200, 200), 300, 300);
    filter("아이디=\"cap\", 타입=\"흑백\"");
    // Fetched while the capture is still there, because at the end of the fade its id no longer
    // leads to a node and the last uniform value is still to be read.
    auto s = shaderOf("cap");
    removeFilter("아이디=\"cap\", 시간=2");
    ASSERT_EQ(timersOfKind("filterFadeOut").size(), 1u);
    // Sixty frames are one second of the two, so the threshold has fallen from 1 to about 0.5. The
    // next 62 bring the total to 122, two more than the 120 the fade needs.
    frames(60);
    EXPECT_NE(api().FindNode("cap"), nullptr);
    EXPECT_NEAR(uniform(*s, "threshold"), 0.5, 0.02);
    frames(62);
    EXPECT_EQ(api().FindNode("cap"), nullptr);
    EXPECT_TRUE(bg->isVisible());
    EXPECT_TRUE(timersOfKind("filterFadeOut").empty());
    EXPECT_GE(uniform(*s, "threshold"), 0.0) << "the last tick sets nothing below 0";
}

// A time below 0 is no length: the filter is at full strength, or gone, at once, as with 0.
TEST_F(FilterCommandTest, ANegativeTimeActsAtOnce) {
    auto pic = sprite("pic", picture("red.png", kRed), 640, 360);
    filter("아이디=\"pic\", 타입=\"흑백\", 시간=-1");
    auto s = shaderOf("pic");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(uniform(*s, "threshold"), 1.0);
    // No frame has run since the call, so even a timer that would end at its first tick would
    // still be listed here.
    EXPECT_TRUE(timersOfKind("filterFadeIn").empty());
    removeFilter("아이디=\"pic\", 시간=-1");
    EXPECT_EQ(shaderOf("pic")->fsh, "filter/normal.fsh");
    EXPECT_TRUE(timersOfKind("filterFadeOut").empty());
}

TEST_F(FilterCommandTest, FadesRebuiltFromTheirStoredKindsGoOnToTheirEnd) {
    auto pic = sprite("pic", picture("red.png", kRed), 640, 360);
    filter("아이디=\"pic\", 타입=\"흑백\", 시간=1");
    auto s = shaderOf("pic");
    // The live fade has to stop first, or it and the rebuilt one would both write the threshold of
    // the same shader.
    for (const auto& t : timersOfKind("filterFadeIn")) t->stop();

    kova::TimerRecord in;
    // A looping timer with a time of 0 ticks once a frame, as the single step of 1/60 below shows.
    in.time = 0.0;
    in.loop = true;
    in.userdata = {{"delta", 0.5}, {"threshold", 0.5}, {"sid", s->id}, {"max", 1}};
    auto rebuilt = api().handlerKinds().restoreTimer({"filterFadeIn"}, in);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    frames(1);
    EXPECT_NEAR(uniform(*s, "threshold"), 0.5 + 1.0 / 60, 1e-9);
    // Half of the one-second fade is left, about 30 frames, so 40 are enough to reach the end and
    // stop the timer.
    frames(40);
    EXPECT_EQ(uniform(*s, "threshold"), 1.0);
    EXPECT_FALSE(rebuilt.value->playing);

    kova::TimerRecord out;
    out.time = 0.0;
    out.loop = true;
    // A fade-out also needs nid, the node that gets the plain shader at the end. With 0.2 of one
    // second left it takes about 12 frames, within the 20 run below.
    out.userdata = {{"threshold", 0.2}, {"nid", "pic"}, {"sid", s->id}, {"delta", 0.2}, {"max", 1}};
    rebuilt = api().handlerKinds().restoreTimer({"filterFadeOut"}, out);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    frames(20);
    EXPECT_EQ(shaderOf("pic")->fsh, "filter/normal.fsh");
    EXPECT_TRUE(near(pixel(640, 360), kRed, 2));
}

TEST_F(FilterCommandTest, TheRealTextWindowStaysUnfilteredAboveAScreenCapture) {
    sprite("bg", picture("red.png", kRed, 1280, 720), 640, 360);
    showTextWindow("가");
    frames(10);
    // Without this check the test could pass with no text window on the screen, and the exact
    // render list below would prove nothing about leaving it out.
    ASSERT_NE(api().FindNode("KOVA_dialog_background"), nullptr);
    filter("아이디=\"화면\", 타입=\"흑백\"");
    auto capture = std::dynamic_pointer_cast<kova::RenderTexture>(api().FindNode("화면"));
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->renderList, std::vector<std::string>{"bg"});
    frames(1);
    const engine::Image img = snapshot();
    EXPECT_TRUE(near(at(img, 640, 200), grey(kRed), 3)) << "the picture is filtered";
    EXPECT_TRUE(near(at(img, 1200, 690), {0, 200, 0, 255}, 3)) << "the text window is not";
}

// A capture draws its nodes again when one of them, what it holds, what holds it, its program or its
// picture changed, and only then: with nothing changed no frame is drawn at all.
TEST_F(FilterCommandTest, ACaptureDrawsItsNodesAgainWhenWhatItShowsChanges) {
    const std::string red = picture("red.png", kRed, 100, 100), blue = picture("blue.png", kBlue, 100, 100),
                      green = picture("green.png", kGreen, 40, 40);
    auto a = sprite("a", red, 200, 200);
    auto b = sprite("b", blue, 600, 200);
    // Neither the engine's node nor the node inside it is captured, but what that one holds is.
    auto holder = kova::Node::create(api(), "KOVA_holder");
    api().AttachDisplay(holder);
    api().AttachDisplay(kova::Node::create(api(), "inside"), "KOVA_holder");
    auto held = kova::Sprite::create(api(), "held", green, std::nullopt, true);
    held->setPosition(1000, 200);
    api().AttachDisplay(held, "inside");
    auto late = kova::Sprite::create(api(), "late", green, std::nullopt, false);  // its picture on its way
    late->setPosition(1000, 500);
    api().AttachDisplay(late);
    // The order matters: a gets its own greyscale first, and the capture then inverts the result.
    // At 200,200 that reads 255 - 88 = 167 in each channel.
    runBody("  call 필터(아이디=\"a\", 타입=\"흑백\")\n  call 필터(아이디=\"화면\", 타입=\"반전\")\n");
    auto capture = std::dynamic_pointer_cast<kova::RenderTexture>(api().FindNode("화면"));
    ASSERT_NE(capture, nullptr);
    EXPECT_EQ(capture->renderList, (std::vector<std::string>{"a", "b", "held", "late"}));
    settle();
    EXPECT_TRUE(near(pixel(1000, 500), inverted(kGreen), 3)) << "a picture that arrived later";
    EXPECT_TRUE(near(pixel(200, 200), inverted(grey(kRed)), 3));

    frames(2);
    // The two frames before this let any drawing still due take place, so the count that follows
    // starts from a screen at rest.
    const uint64_t drawn = director().framesDrawn();
    frames(5);
    EXPECT_EQ(director().framesDrawn(), drawn) << "nothing changed, nothing drawn";

    // The steps are not independent: each one starts from the scene the previous one left, so
    // their order fixes the sample points.
    struct Step {
        const char* what;
        std::function<void()> change;
        int x, y;
        engine::Color4B shown;
    };
    // The points follow from the moves: the kid sits at 600,500 plus 10,10, and the held picture
    // goes from 1000,200 to 700,500 with its holder. The last step samples at y 480 because the
    // 40-pixel kid covers b from about 490 down.
    const Step steps[] = {
        {"a captured node moved", [&] { b->setPosition(600, 500); }, 600, 500, inverted(kBlue)},
        {"a node put under a captured one",
         [&] { runBody("  call 이미지(아이디=\"kid\", 파일명=\"green.png\", 부모=\"b\", 위치=\"10,10\")\n"); },
         610, 510, inverted(kGreen)},
        {"what holds a captured node moved", [&] { holder->setPosition(-300, 300); }, 700, 500, inverted(kGreen)},
        {"the program of a captured node", [&] { shaderOf("a")->setUniformFloat("threshold", 0.0); }, 200, 200,
         inverted(kRed)},
        {"a captured node's picture", [&] { b->setSprite(red); }, 600, 480, inverted(kRed)},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.change();
        settle();
        EXPECT_TRUE(near(pixel(s.x, s.y), s.shown, 3));
    }
    // A part of the capture with no node in it stays black; it is not inverted to white.
    EXPECT_TRUE(near(pixel(1000, 200), apitest::kBlack, 3)) << "the held picture went with its holder";
    EXPECT_TRUE(near(pixel(200, 200), inverted(kRed), 3));
}

// While the text window types above a capture, the captured nodes are not drawn again each frame.
TEST_F(FilterCommandTest, TypingAboveACaptureDoesNotDrawTheCapturedNodesAgain) {
    const std::string red = picture("red.png", kRed, 40, 40);
    constexpr int kNodes = 40;
    // The nodes stand 30 pixels apart from x 40 to x 1210, so all of them are on the 1280-pixel
    // screen.
    for (int i = 0; i < kNodes; ++i) sprite("n" + std::to_string(i), red, 40 + 30 * i, 200);
    filter("아이디=\"화면\", 타입=\"흑백\"");
    frames(2);
    // Fourteen letters at three frames each last 42 frames, so the typing is still going on
    // throughout the frames counted below.
    showTextWindow("가나다라마바사아자차카타파하");
    frames(2);
    director().renderer().resetStats();
    const uint64_t drawn = director().framesDrawn();
    constexpr int kFrames = 20;
    frames(kFrames);
    EXPECT_GE(director().framesDrawn() - drawn, 5u) << "the letters appear one after another";
    // Drawing all forty nodes in each of the twenty frames would take 800 quads. The limit is half
    // of that, 400, and also has to hold the quads of the text window and the capture itself.
    EXPECT_LT(director().renderer().stats().quads, kNodes * kFrames / 2);
    EXPECT_TRUE(near(pixel(40, 200), grey(kRed), 3));
}

}  // namespace
