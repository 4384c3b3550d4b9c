// The easing names of scripts: each of the twelve wraps an action in its own easing class, which
// keeps the inner action's end state; any other name leaves the action linear.
#include <functional>
#include <set>
#include <string>

#include "TweenFixture.h"
#include "api/animation/EaseNames.h"
#include "api/animation/TweenEase.h"
#include "api/animation/TweenSimple.h"

namespace {

using kova::TweenAction;
using kova::TweenPtr;

template <class T>
bool isA(const TweenAction* a) {
    return dynamic_cast<const T*>(a) != nullptr;
}

struct NameCase {
    const char* name;
    std::function<bool(const TweenAction*)> is;
};

const NameCase kNames[] = {
    {"사인인", isA<kova::EaseSineIn>},
    {"사인아웃", isA<kova::EaseSineOut>},
    {"사인인아웃", isA<kova::EaseSineInOut>},
    {"바운스인", isA<kova::EaseBounceIn>},
    {"바운스아웃", isA<kova::EaseBounceOut>},
    {"바운스인아웃", isA<kova::EaseBounceInOut>},
    {"백인", isA<kova::EaseBackIn>},
    {"백아웃", isA<kova::EaseBackOut>},
    {"백인아웃", isA<kova::EaseBackInOut>},
    {"엘라스틱인", isA<kova::EaseElasticIn>},
    {"엘라스틱아웃", isA<kova::EaseElasticOut>},
    {"엘라스틱인아웃", isA<kova::EaseElasticInOut>},
};

// The class checks tell the twelve apart: each name's action is of its own class and of no other's.
TEST(EaseNames, EachNameWrapsInItsOwnClass) {
    for (const NameCase& c : kNames) {
        TweenPtr inner = std::make_shared<kova::FadeTo>(1, 10);
        TweenPtr wrapped = kova::withEase(c.name, inner);
        ASSERT_NE(wrapped, nullptr) << c.name;
        EXPECT_NE(wrapped, inner) << c.name;
        for (const NameCase& other : kNames)
            EXPECT_EQ(other.is(wrapped.get()), std::string(other.name) == c.name) << c.name << " as " << other.name;
        EXPECT_NE(kova::findEase(c.name), nullptr) << c.name;
    }
}

TEST(EaseNames, TheTableHoldsTheTwelveNamesInOrder) {
    ASSERT_EQ(kova::fs_ease().size(), std::size(kNames));
    for (std::size_t i = 0; i < std::size(kNames); ++i) EXPECT_EQ(kova::fs_ease()[i].name, kNames[i].name);
}

TEST(EaseNames, AnyOtherNameLeavesTheActionLinear) {
    for (const char* name : {"", "사인", "사인아웃 ", " 사인아웃", "EaseSineOut", "sineOut", "1", "선형"}) {
        EXPECT_EQ(kova::findEase(name), nullptr) << '"' << name << '"';
        TweenPtr inner = std::make_shared<kova::FadeTo>(1, 10);
        EXPECT_EQ(kova::withEase(name, inner), inner) << '"' << name << '"';
    }
}

using EaseNamesOnNode = apitest::TweenTest;

// A wrapped action keeps its inner action's end state and runs on the named curve.
TEST_F(EaseNamesOnNode, TheWrappedActionMovesOnItsCurveToTheInnerEnd) {
    struct Case {
        const char* name;
        double quarter;  // x a quarter second into a one-second move of 1000 pixels
    };
    const Case cases[] = {
        {"사인아웃", 382.683}, {"바운스인", 27.344}, {"백아웃", 817.410}, {"엘라스틱인아웃", -7.813}, {"", 250}};
    for (const Case& c : cases) {
        auto n = top("n", 0, 100);
        kova::withEase(c.name, std::make_shared<kova::MoveBy>(1, 1000, 0))->run(*n);
        EXPECT_EQ(n->position(), (std::pair<double, double>{1000, 100})) << c.name;
        frames(16);
        EXPECT_NEAR(apitest::shown(*n).x, c.quarter, 0.5) << c.name;
        frames(45);
        EXPECT_NEAR(apitest::shown(*n).x, 1000, 1e-3) << c.name;
    }
}

}  // namespace
