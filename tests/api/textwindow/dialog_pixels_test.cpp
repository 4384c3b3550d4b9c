// One typed line drawn for real: red letters with a blue outline and a green shadow below them,
// on a black window, read back from the screen.
#include "DialogFixture.h"
#include "PictureFixture.h"
#include "engine/image/Image.h"

namespace {

using apitest::DialogTest;
using apitest::kH;
using apitest::kW;

class Pixels : public DialogTest {
protected:
    // The running scene drawn at the design size over black; rows from the top.
    engine::Image snapshot() { return apitest::drawScene(director()); }
    struct Area {
        int x0 = kW, y0 = kH, x1 = -1, y1 = -1, count = 0;
    };
    template <class Test>
    static Area where(const engine::Image& img, Test test) {
        Area a;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const uint8_t* p = img.at(x, y);
                if (!test(p[0], p[1], p[2])) continue;
                a.x0 = std::min(a.x0, x), a.x1 = std::max(a.x1, x);
                a.y0 = std::min(a.y0, y), a.y1 = std::max(a.y1, y);
                ++a.count;
            }
        return a;
    }
};

TEST_F(Pixels, ATypedLineShowsItsLettersOutlineAndShadowWhereThePenPutThem) {
    auto c = windowConfig();
    c->background_color = kova::ColorList{0, 0, 0, 255};
    c->text_color = kova::ColorList{255, 0, 0};
    c->text_outline = kova::EffectList{0, 0, 255, 255, 3};
    c->text_shadow = kova::EffectList{0, 255, 0, 255, 0, 8, 0};
    useWindow(c);
    module("line", "body\n  text \"가나다\"\n  markup 클릭\nend\n");
    vm_.call("line");
    frames(10);
    ASSERT_EQ(shown(), "가나다");
    const auto img = snapshot();

    const Area red = where(img, [](int r, int g, int b) { return r > 200 && g < 80 && b < 80; });
    const Area blue = where(img, [](int r, int g, int b) { return b > 200 && r < 80 && g < 80; });
    const Area green = where(img, [](int r, int g, int b) { return g > 200 && r < 80 && b < 80; });
    ASSERT_GT(red.count, 200);
    ASSERT_GT(blue.count, 200);
    ASSERT_GT(green.count, 100);

    // The three letter boxes, from window point (20, 15): screen (30, 475) below the window's top 460.
    const Box first = box(*dialog().allwords.front().label);
    const Box last = box(*dialog().allwords.back().label);
    const double top = kH - 10 - 250;
    EXPECT_GE(red.x0, 10 + first.left);
    EXPECT_LE(red.x1, 10 + last.right);
    EXPECT_GE(red.y0, top + first.top);
    EXPECT_LE(red.y1, top + first.bottom);
    EXPECT_LT(red.x0 - (10 + 20), 8);  // the ink starts at the pen

    // The outline surrounds the letters; the shadow lies below them (dy 8 downward).
    EXPECT_LT(blue.x0, red.x0);
    EXPECT_GT(blue.x1, red.x1);
    EXPECT_LT(blue.y0, red.y0);
    EXPECT_GT(green.y1, blue.y1 + 2);
    EXPECT_NEAR(green.y1 - blue.y1, 8, 2);

    // Nothing of the letters outside the window.
    const Area anyInk = where(img, [](int r, int g, int b) { return r + g + b > 120; });
    EXPECT_GE(anyInk.y0, top);
    EXPECT_LE(anyInk.y1, kH - 10);
}

TEST_F(Pixels, TheWindowsTintAndOpacityAreItsOwnNotTheLetters) {
    useWindow();  // white letters on 60, 60, 60 at opacity 122
    dialog().setName("소녀");
    dialog().config("대화")->name.text_color = kova::ColorList{255, 255, 0};
    dialog().config("대화")->name.background_color = kova::ColorList{0, 0, 255, 100};
    dialog().config("대화")->name.y = 450;
    dialog().Add(letters("가나다"));
    frames(10);
    const auto img = snapshot();
    const double top = kH - 10 - 250;
    const Area white = where(img, [](int r, int g, int b) { return r > 245 && g > 245 && b > 245; });
    ASSERT_GT(white.count, 200);
    EXPECT_GE(white.y0, top);
    const Area yellow = where(img, [](int r, int g, int b) { return r > 245 && g > 245 && b < 60; });
    EXPECT_GT(yellow.count, 100);  // the name, untinted by its blue window
    // The window itself: grey over black at about half opacity.
    const uint8_t* inside = img.at(1200, kH - 30);
    EXPECT_NEAR(inside[0], 60 * 122 / 255, 3);
}

}  // namespace
