// Where letters go: the pen after a reset, letter spacing, explicit line breaks, the markup and
// configuration line gaps, and the wrap at the configuration's width.
#include <functional>

#include "DialogFixture.h"

namespace {

using apitest::DialogTest;

// Fixture for tests that predict positions from measured letter sizes, because the size of a glyph
// depends on the font and cannot be written as a fixed number.
class Pen : public DialogTest {
protected:
    // The content size of a letter in the window's font at a size.
    std::pair<double, double> letterSize(const std::string& letter, double size = 40) {
        // Measured on a label of its own that is never attached, so measuring does not move the
        // dialog's pen. The default of 40 has to equal the letter size windowConfig() gives, or
        // the sums below would not match.
        auto probe = kova::Label::create(api(), "probe", letter, kova::kDialogDefaultFont, size);
        return probe->contentSize();
    }
};

// One entry of a case's script: Text is split into letters and goes through Add, Markup goes
// through AddMarkup. Only Markup uses args.
struct Step {
    enum Kind { Text, Markup } kind;
    std::string name;
    std::vector<std::string> args = {};
};
Step text(std::string t) { return {Step::Text, std::move(t)}; }
Step mark(std::string n, std::vector<std::string> a = {}) { return {Step::Markup, std::move(n), std::move(a)}; }

// Each case writes its steps into a fresh window and compares the last letter's box with a sum.
// With a line gap of 3, "\n\n가" gives 10 + 5 + 5 + 3 = 23: the line gap counts once, as the first
// break only leaves the top margin. In the wrap case 행간 10 puts the first line at 10 + 5 + 10 =
// 25, and three letters would end at 20 + 3w, past 20 + 2.5w, so the third drops by h + 2 only.
TEST_F(Pen, LettersStartWhereTheArithmeticPutsThem) {
    const auto [w, h] = letterSize("가");
    const auto [w60, h60] = letterSize("가", 60);
    ASSERT_GT(w, 0);
    // The case with a 60 letter beside a 40 one proves nothing unless the larger size is really
    // taller.
    ASSERT_GT(h60, h);
    struct Case {
        const char* what;
        double lineGap;  // the configuration's
        double width;
        std::vector<Step> steps;
        std::function<std::pair<double, double>()> where;  // top-left of the last letter's box
    };
    // Margins (20, 10) throughout.
    const std::vector<Case> cases = {
        {"a first letter sits one markup gap below the top margin", 0, 1260, {text("가")}, [] { return std::pair{20.0, 15.0}; }},
        {"a break after a reset moves the pen from (20, 10) to (20, 15)", 0, 1260, {text("\n가")},
         [] { return std::pair{20.0, 15.0}; }},
        {"breaks with nothing typed add the markup gap and the line gap only", 3, 1260, {text("\n\n가")},
         [] { return std::pair{20.0, 23.0}; }},
        {"the next letter follows the box", 0, 1260, {text("가가")}, [&] { return std::pair{20 + w, 15.0}; }},
        {"자간 spaces letters", 0, 1260, {mark("자간", {"4"}), text("가가")}, [&] { return std::pair{20 + w + 4, 15.0}; }},
        {"공백 moves the pen right", 0, 1260, {mark("공백", {"10"}), text("가")}, [] { return std::pair{30.0, 15.0}; }},
        {"a break adds the tallest letter, the markup gap and the line gap", 2, 1260, {text("가\n가")},
         [&] { return std::pair{20.0, 15 + h + 5 + 2}; }},
        {"a line after a break starts with the previous tallest letter", 0, 1260, {text("가\n\n가")},
         [&] { return std::pair{20.0, 15 + 2 * h + 10}; }},
        {"the tallest letter of the line counts", 0, 1260, {text("가"), mark("크기", {"60"}), text("가\n"), mark("/", {"크기"}), text("가")},
         [&] { return std::pair{20.0, 15 + h60 + 5}; }},
        {"행간 3 makes breaks 8 pixels plus the tallest", 0, 1260, {mark("행간", {"3"}), text("가\n가")},
         [&] { return std::pair{20.0, 18 + h + 8}; }},
        {"행간 without a number gives 5", 0, 1260, {mark("행간"), text("가\n가")},
         [&] { return std::pair{20.0, 15 + h + 5}; }},
        {"a letter past the width wraps: the tallest and the line gap, no markup gap", 2, 20 + 2.5 * w,
         {mark("행간", {"10"}), text("가가가")}, [&] { return std::pair{20.0, 25 + h + 2}; }},
        {"after a wrap the pen follows the wrapped letter", 0, 20 + 2.5 * w, {text("가가가가")},
         [&] { return std::pair{20 + w, 15 + h}; }},
        {"a letter that ends exactly at the width stays", 0, 20 + 2 * w, {text("가가")},
         [&] { return std::pair{20 + w, 15.0}; }},
    };
    for (const Case& c : cases) {
        auto cfg = windowConfig();
        cfg->lineGap = c.lineGap;
        cfg->width = c.width;
        dialog().UseConfig(std::nullopt);  // another id: overrides emptied, the window reset
        useWindow(cfg);
        for (const Step& s : c.steps) {
            if (s.kind == Step::Text) dialog().Add(letters(s.name));
            else dialog().AddMarkup(markup(s.name, s.args));
        }
        // Types the whole queue at once, so the result does not depend on the typing rate or on
        // frames.
        dialog().showAllLetters();
        // Must stop the test here, since back() on an empty list is undefined.
        ASSERT_FALSE(dialog().allwords.empty()) << c.what;
        const Box b = box(*dialog().allwords.back().label);
        const auto [x, y] = c.where();
        EXPECT_NEAR(b.left, x, 1e-6) << c.what;
        EXPECT_NEAR(b.top, y, 1e-6) << c.what;
    }
}

// The stored y is the distance below the window's top less the window height of 250, so a first
// line at 15 is kept as -235. lastX already points past the typed letter, and lastMaxY holds the
// tallest letter of the line for the next break.
TEST_F(Pen, ThePenIsStoredAsABackgroundChildPosition) {
    useWindow();
    dialog().Add(letters("가"));
    dialog().showAllLetters();
    const auto [w, h] = letterSize("가");
    EXPECT_NEAR(dialog().lastX, 20 + w, 1e-9);
    EXPECT_NEAR(dialog().lastY, 15 - 250, 1e-9);
    EXPECT_NEAR(dialog().lastMaxY, h, 1e-9);
    dialog().Reset();
    EXPECT_EQ(dialog().lastX, 0);
    EXPECT_EQ(dialog().lastY, 0);
    EXPECT_EQ(dialog().lastMaxY, 0);
}

// Both letters are still queued when the override is closed, so each must keep the colour in force
// when it was written, not the one in force when showAllLetters types it.
TEST_F(Pen, ColourOverridesApplyToLettersTypedAfterThem) {
    useWindow();
    dialog().AddMarkup(markup("색상", {"255", "0", "0"}));
    dialog().Add(letters("가"));
    dialog().AddMarkup(markup("/", {"색상"}));
    dialog().Add(letters("나"));
    dialog().showAllLetters();
    ASSERT_EQ(dialog().allwords.size(), 2u);
    EXPECT_EQ(dialog().allwords[0].label->color, (std::array<double, 3>{255, 0, 0}));
    EXPECT_EQ(dialog().allwords[1].label->color, (std::array<double, 3>{255, 255, 255}));
}

}  // namespace
