// Appear and disappear effects on a node at (100, 200), scale 1, opacity 128, over one second: what
// the node reports at once, what the screen shows first, and where the screen ends.
#include <cmath>

#include "TweenFixture.h"
#include "api/Vocabulary.h"

namespace {

using apitest::shown;
using apitest::Shown;
using apitest::TweenTest;
using kova::Node;

using VocabularyEffect = TweenTest;

// One scale serves both axes, as the nodes compared with it are scaled evenly.
struct State {
    double x, y, scale, opacity;
};

// Compares what is on the screen, which during an effect differs from the values the node itself
// reports.
void expectShown(const Node& n, const State& want, const std::string& what) {
    Shown s = apitest::shown(n);
    EXPECT_NEAR(s.x, want.x, 1e-3) << what;
    EXPECT_NEAR(s.y, want.y, 1e-3) << what;
    EXPECT_NEAR(s.scaleX, want.scale, 1e-4) << what;
    EXPECT_NEAR(s.scaleY, want.scale, 1e-4) << what;
    EXPECT_NEAR(s.opacity, want.opacity, 0.5) << what;
}

// The node takes its final values as soon as the effect is called, so code that reads it meanwhile
// sees the result, while the screen catches up over the duration. Appearing starts 10 away in y or
// 0.1 away in scale at opacity 0 and ends at rest; disappearing starts at rest and ends at the
// offset with opacity 0.
TEST_F(VocabularyEffect, EffectsReportTheirEndAtOnceAndShowItAfterTheDuration) {
    struct Case {
        bool appear;
        const char* name;
        // In order: the node's own values right after the call, the screen after one frame, and
        // the screen once the second is over.
        State reported, first, end;
    };
    // Opacity 128 rather than full shows that appearing returns to the node's own opacity.
    const State rest{100, 200, 1, 128};
    const Case cases[] = {
        {true, "페이드", rest, {100, 200, 1, 0}, rest},
        {true, "업페이드", rest, {100, 210, 1, 0}, rest},
        {true, "다운페이드", rest, {100, 190, 1, 0}, rest},
        {true, "줌인페이드", rest, {100, 200, 0.9, 0}, rest},
        {true, "줌아웃페이드", rest, {100, 200, 1.1, 0}, rest},
        {false, "페이드", {100, 200, 1, 0}, rest, {100, 200, 1, 0}},
        {false, "업페이드", {100, 190, 1, 0}, rest, {100, 190, 1, 0}},
        {false, "다운페이드", {100, 210, 1, 0}, rest, {100, 210, 1, 0}},
        {false, "줌인페이드", {100, 200, 0.9, 0}, rest, {100, 200, 0.9, 0}},
        {false, "줌아웃페이드", {100, 200, 1.1, 0}, rest, {100, 200, 1.1, 0}},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(c.appear ? "appear " : "disappear ") + c.name;
        auto n = top("n", 100, 200);
        n->setOpacity(128);
        const kova::ImageEffect* effect = (c.appear ? kova::fs_imageEffect() : kova::fs_imageDeleteEffect()).find(c.name);
        ASSERT_NE(effect, nullptr) << what;
        (*effect)(*n, 1);
        auto [x, y] = n->position();
        EXPECT_EQ(x, c.reported.x) << what;
        EXPECT_EQ(y, c.reported.y) << what;
        EXPECT_NEAR(n->scaleX, c.reported.scale, 1e-9) << what;
        EXPECT_NEAR(n->scaleY, c.reported.scale, 1e-9) << what;
        EXPECT_EQ(n->opacity, c.reported.opacity) << what;
        // The first frame shows the starting state with no time elapsed, so the 60 frames after it
        // make up the whole second.
        frames(1);
        expectShown(*n, c.first, what + ", first frame");
        frames(60);
        expectShown(*n, c.end, what + ", at the end");
        // A finished effect must leave no action behind on the node.
        EXPECT_EQ(n->ActiveActions(), 0) << what;
    }
}

// Appearing opacity follows the square root of the elapsed fraction, disappearing its square.
TEST_F(VocabularyEffect, FadesAreEased) {
    auto in = top("in"), out = top("out");
    in->setOpacity(128);
    out->setOpacity(128);
    (*kova::fs_imageEffect().find("페이드"))(*in, 1);
    (*kova::fs_imageDeleteEffect().find("페이드"))(*out, 1);
    // One frame for the start and 15 for a quarter of the second. Appearing gives 128 * sqrt(0.25)
    // = 64, disappearing 128 * (1 - 0.25 * 0.25) = 120.
    frames(1 + 15);
    EXPECT_NEAR(shown(*in).opacity, 64, 1);
    EXPECT_NEAR(shown(*out).opacity, 128 * (1 - 0.0625), 1);
    // Now at one half: about 90.5 appearing and 96 disappearing.
    frames(15);
    EXPECT_NEAR(shown(*in).opacity, 128 * std::sqrt(0.5), 1);
    EXPECT_NEAR(shown(*out).opacity, 128 * (1 - 0.25), 1);
}

// The zoom effects start from the node's current scale, axis by axis.
TEST_F(VocabularyEffect, ZoomStartsFromTheCurrentScale) {
    auto n = top("n", 100, 200);
    n->setScale(2, 0.5);
    (*kova::fs_imageEffect().find("줌인페이드"))(*n, 1);
    EXPECT_EQ(n->scaleX, 2);
    EXPECT_EQ(n->scaleY, 0.5);
    frames(1);
    // The 0.1 is subtracted, not taken as a proportion: 2 becomes 1.9 and 0.5 becomes 0.4, where a
    // factor of 0.9 would give 1.8 and 0.45.
    EXPECT_NEAR(shown(*n).scaleX, 1.9, 1e-4);
    EXPECT_NEAR(shown(*n).scaleY, 0.4, 1e-4);
    frames(60);
    EXPECT_NEAR(shown(*n).scaleX, 2, 1e-4);
    EXPECT_NEAR(shown(*n).scaleY, 0.5, 1e-4);
}

}  // namespace
