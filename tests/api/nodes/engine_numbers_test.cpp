// Numbers that no engine value can hold, from scripts and from saves: a z order far out of range, a
// colour or opacity that is NaN. The engine gets the clamped value (NaN gives 0); the logical field
// keeps what was given.
#include <cmath>
#include <limits>

#include "ApiFixture.h"
#include "TextNodeFixture.h"
#include "api/animation/TweenSimple.h"
#include "api/nodes/Label.h"
#include "api/nodes/NodeRecord.h"
#include "engine/text/Label.h"

namespace {

using apitest::ApiTest;
using kova::Node;
using nlohmann::json;

// Extreme numbers are sent through setters, saved records and tweens, and the engine node is then
// asked what it holds. Converting a double that is NaN or out of range to an integer is undefined
// in C++, so every such path has to clamp first. The logical fields are checked apart from the
// engine values, since they keep the number given.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kIntMax = std::numeric_limits<int>::max(), kIntMin = std::numeric_limits<int>::min();

class EngineNumbers : public ApiTest {
protected:
    void SetUp() override {
        ApiTest::SetUp();
        kova::Scene::create(api());
    }
    std::shared_ptr<Node> attach(const std::string& id) {
        auto n = Node::create(api(), id);
        api().AttachDisplay(n);
        return n;
    }
};

// The channels are widened to int so that they compare directly with the expected numbers.
std::array<int, 3> rgb(engine::Color3B c) { return {c.r, c.g, c.b}; }

TEST_F(EngineNumbers, ZOrderIsClampedToTheEngineRange) {
    // Fractions are cut towards zero, so -2.9 gives -2 and not -3. 2147483647.5 and -2147483649
    // lie just outside the int range and give its ends.
    const std::pair<double, int> cases[] = {
        {1e300, kIntMax}, {-1e300, kIntMin}, {kNaN, 0},         {2.9, 2},
        {-2.9, -2},       {2147483647.5, kIntMax}, {-2147483649.0, kIntMin}, {99999999, 99999999},
    };
    auto n = attach("n");
    for (const auto& [z, engineZ] : cases) {
        n->setZ(z);
        EXPECT_EQ(n->node->localZOrder(), engineZ) << z;
        // NaN is not equal to itself, so a plain comparison would fail even when the field is
        // right.
        if (std::isnan(z)) EXPECT_TRUE(std::isnan(n->zOrder));
        else EXPECT_EQ(n->zOrder, z) << "the field keeps the number given";
    }
}

TEST_F(EngineNumbers, ColourAndOpacityAreBytesAndNaNIsZero) {
    struct Case {
        double r, g, b, opacity;
        std::array<int, 3> engineColor;
        int engineOpacity;
    };
    // Values in range are cut, not rounded: 254.99 gives 254 and 127.9 gives 127. Infinity counts
    // as too large and gives 255.
    const Case cases[] = {
        {kNaN, 300, -1, kNaN, {0, 255, 0}, 0},
        {12.9, 1e300, -1e300, 1e300, {12, 255, 0}, 255},
        {255, 0.5, 254.99, -5, {255, 0, 254}, 0},
        {-kNaN, std::numeric_limits<double>::infinity(), 7, 127.9, {0, 255, 7}, 127},
    };
    auto n = attach("n");
    for (const Case& c : cases) {
        n->setColor(c.r, c.g, c.b);
        n->setOpacity(c.opacity);
        EXPECT_EQ(rgb(n->node->color()), c.engineColor) << c.r << " " << c.g << " " << c.b;
        EXPECT_EQ(n->node->opacity(), c.engineOpacity) << c.opacity;
    }
}

TEST_F(EngineNumbers, ASaveWithNumbersOutOfRangeComesBackClamped) {
    // JSON has no literal for NaN or infinity, so a save wraps them in a $number object. A numeric
    // text works too: "200.5" gives opacity 200.
    const std::pair<const char*, std::pair<int, int>> cases[] = {
        {R"({"type": "Node", "id": "n", "zOrder": 1e300, "opacity": {"$number": "nan"}})", {kIntMax, 0}},
        {R"({"type": "Node", "id": "n", "zOrder": -1e300, "opacity": 1e300})", {kIntMin, 255}},
        {R"({"type": "Node", "id": "n", "zOrder": {"$number": "nan"}, "opacity": {"$number": "-inf"}})", {0, 0}},
        {R"({"type": "Node", "id": "n", "zOrder": {"$number": "inf"}, "opacity": "200.5"})", {kIntMax, 200}},
    };
    for (const auto& [text, engine] : cases) {
        auto n = kova::genNode(api(), json::parse(text));
        ASSERT_NE(n, nullptr) << text;
        api().AttachDisplay(n);
        EXPECT_EQ(n->node->localZOrder(), engine.first) << text;
        EXPECT_EQ(n->node->opacity(), engine.second) << text;
    }
}

TEST_F(EngineNumbers, TweensToNumbersOutOfRangeEndClamped) {
    auto n = attach("n");
    kova::FadeTo(0.05, kNaN).run(*n);
    kova::TintTo(0.05, kNaN, 1e300, -1).run(*n);
    // Enough frames to pass the 0.05 duration, so the values checked are those at the end of the
    // tweens.
    frames(10);
    EXPECT_EQ(n->node->opacity(), 0);
    EXPECT_EQ(rgb(n->node->color()), (std::array<int, 3>{0, 255, 0}));
    kova::Blink(0.05, kNaN).run(*n);
    frames(10);
    // A NaN count must not leave the node hidden halfway through a blink.
    EXPECT_TRUE(n->node->isVisible()) << "a blink of no count leaves the node as it was";
}

// Labels pass their colour to the engine as a text colour, a separate route from that of plain
// nodes, so the clamping is tested again here.
class LabelNumbers : public apitest::TextNodeTest {};

TEST_F(LabelNumbers, TextColourAndEffectsTakeBytes) {
    auto l = kova::Label::create(api(), "l", "글", "NanumGothic", 20);
    api().AttachDisplay(l);
    l->setColor(kNaN, 1e300, 12.5);
    const engine::Color4B c = l->engineLabel()->textColor();
    // The fractional 12.5 is cut to 12, and alpha stays 255 because setColor gives only three
    // channels.
    EXPECT_EQ((std::array<int, 4>{c.r, c.g, c.b, c.a}), (std::array<int, 4>{0, 255, 12, 255}));
    EXPECT_EQ(l->color[1], 1e300);
    // Effects of colours out of range are drawn; what matters is that they are defined.
    l->setStroke(kNaN, -1, 1e300, kNaN, 2);
    l->setShadow(kNaN, 0, 0, 1e300, 1, -1, 0);
    l->setGlow(kNaN, kNaN, kNaN, kNaN);
    // The stored effect keeps NaN as given, like the other logical fields.
    EXPECT_TRUE(std::isnan((*l->glow)[0]));
    // Draws a frame so that the effects with these colours really go through rendering.
    frames(1);
}

}  // namespace
