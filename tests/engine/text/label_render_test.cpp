/*
 * Draws labels through the real renderer, reads the frame back and judges the pixels. The usual
 * path is label(), which adds a node to the scene, then frame(), which draws and reads back, then
 * where(), which gives the bounds and count of the pixels that pass a colour test. Effects are
 * measured against a plain frame taken first, so the expected numbers do not depend on the exact
 * shape of a letter. Later tests look at the shared atlas instead: new pages, batching, and
 * clearing in the middle of a frame.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/gfx/GfxFixture.h"
#include "engine/text/Label.h"
#include "engine/text/TextSystem.h"

namespace engine {
namespace {

using gfxtest::kH;
using gfxtest::kW;

struct Box {
    // Starts inside out, with the low corner at the frame size and the high corner at -1, so the
    // first add() sets all four edges.
    int x0 = kW, y0 = kH, x1 = -1, y1 = -1;  // inclusive; empty while x1 < x0
    int count = 0;
    void add(int x, int y) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        ++count;
    }
};

class LabelRender : public gfxtest::GfxTest {
protected:
    // The whole back buffer, rows bottom to top (design y up).
    std::vector<Color4B> frame() {
        // The scene is drawn anew on each call, so a change to a label shows up in the next
        // frame() without further steps.
        draw();
        std::vector<Color4B> pixels(static_cast<std::size_t>(kW) * kH);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    static Box where(const std::vector<Color4B>& pixels, const std::function<bool(Color4B)>& test) {
        Box box;
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                if (test(pixels[static_cast<std::size_t>(y) * kW + x])) box.add(x, y);
            }
        }
        return box;
    }
    // The threshold of 40 skips the faintest edge pixels, which would otherwise widen the measured
    // box.
    static bool ink(Color4B c) { return c.r > 40 || c.g > 40 || c.b > 40; }

    Label::Ptr label(const std::string& text, float size, Size box = {}) {
        auto l = Label::create(text_, text, "NanumGothic", size, box);
        // With the anchor at the lower left, setPosition() gives the corner of the box, and pixel
        // bounds can be compared with the position directly.
        l->setAnchorPoint({0, 0});
        scene_->addChild(l);
        return l;
    }

    // label() hands over whatever this holds at the time, so a test that wants other page sizes
    // replaces it before making its labels.
    std::shared_ptr<TextSystem> text_ = std::make_shared<TextSystem>();
};

TEST_F(LabelRender, KoreanInkStaysInItsBox) {
    for (const char* font : {"NanumGothic", "NanumMyeongjo"}) {
        // The label of the previous font must go first, or its ink would be measured too.
        scene_->removeAllChildren();
        auto l = label("한글 가나다", 32);
        l->setFont(font);
        l->setPosition(40, 60);
        // The size is read after setFont(), because the label was made with NanumGothic and its
        // box must follow the new font.
        const Size size = l->contentSize();
        ASSERT_GT(size.width, 100) << font;
        ASSERT_GT(size.height, 30) << font;
        const Box box = where(frame(), ink);
        ASSERT_GT(box.count, 200) << font;
        EXPECT_GE(box.x0, 40) << font;
        EXPECT_GE(box.y0, 60) << font;
        EXPECT_LE(box.x1, 40 + size.width) << font;
        EXPECT_LE(box.y1, 60 + size.height) << font;
        // The letters fill most of the box's width and a good part of its height.
        EXPECT_GT(box.x1 - box.x0, size.width * 0.8) << font;
        EXPECT_GT(box.y1 - box.y0, size.height * 0.5) << font;
    }
}

TEST_F(LabelRender, TextColourMultipliesWithNodeColour) {
    auto l = label("가나", 48);
    l->setPosition(20, 20);
    l->setTextColor({255, 255, 0, 255});
    l->setColor({0, 255, 255});
    const std::vector<Color4B> pixels = frame();
    // Yellow (255, 255, 0) times cyan (0, 255, 255) leaves (0, 255, 0), so solid green is expected
    // and no red or blue at all.
    const Box green = where(pixels, [](Color4B c) { return c.g > 200 && c.r < 20 && c.b < 20; });
    EXPECT_GT(green.count, 100);
    EXPECT_EQ(where(pixels, [](Color4B c) { return c.r > 20 || c.b > 20; }).count, 0);

    l->setColor({255, 255, 255});
    l->setOpacity(128);
    // White at opacity 128 over the dark background comes to about 128 in each channel, in the
    // middle of the window from 110 to 140.
    const Box dim = where(frame(), [](Color4B c) { return c.r > 110 && c.r < 140 && c.g > 110 && c.g < 140; });
    EXPECT_GT(dim.count, 50);
}

TEST_F(LabelRender, OutlineSurroundsTheGlyphs) {
    auto l = label("가", 64);
    l->setPosition(40, 40);
    // The bounds without an outline have to be taken before enableOutline(), as they are the
    // reference for the checks below.
    const Box plain = where(frame(), ink);
    l->enableOutline({0, 0, 255, 255}, 4);
    const std::vector<Color4B> pixels = frame();
    // The low limit on red keeps out the white letter, whose blue is just as strong.
    const Box blue = where(pixels, [](Color4B c) { return c.b > 200 && c.r < 60; });
    const Box white = where(pixels, [](Color4B c) { return c.r > 200 && c.g > 200 && c.b > 200; });
    ASSERT_GT(white.count, 100);
    ASSERT_GT(blue.count, 100);
    // The outline reaches about its width past the letter's ink on every side.
    EXPECT_NEAR(blue.x0, plain.x0 - 4, 1.5);
    EXPECT_NEAR(blue.x1, plain.x1 + 4, 1.5);
    EXPECT_NEAR(blue.y0, plain.y0 - 4, 1.5);
    EXPECT_NEAR(blue.y1, plain.y1 + 4, 1.5);
    // The letter itself is still drawn on top, in its place.
    EXPECT_GE(white.x0, plain.x0);
    EXPECT_LE(white.x1, plain.x1);
}

TEST_F(LabelRender, ShadowFollowsItsOffsetAndGlowSpreads) {
    auto l = label("가", 64);
    l->setPosition(40, 40);
    l->setTextColor({255, 0, 0, 255});
    const Box plain = where(frame(), ink);
    l->enableShadow({0, 255, 0, 255}, {6, -5});
    const Box shadow = where(frame(), [](Color4B c) { return c.g > 200 && c.r < 60; });
    ASSERT_GT(shadow.count, 50);
    // The right and bottom edges are checked because the shadow sticks out there: with y up, the
    // offset (6, -5) moves it right and down, while the letter covers part of its other side.
    EXPECT_NEAR(shadow.x1, plain.x1 + 6, 1);
    EXPECT_NEAR(shadow.y0, plain.y0 - 5, 1);

    // The green shadow has to go before the glow is measured on its own.
    l->disableEffects();
    l->enableGlow({0, 0, 255, 255});
    // The limit of 20 is low because a glow fades outwards, and the red limit keeps the letter
    // itself out.
    const Box glow = where(frame(), [](Color4B c) { return c.b > 20 && c.r < 40; });
    ASSERT_GT(glow.count, 50);
    EXPECT_LT(glow.x0, plain.x0 - 2);
    EXPECT_GT(glow.x1, plain.x1 + 2);
}

TEST_F(LabelRender, LandsOnWholePixels) {
    auto l = label("가나다", 30);
    // Above 250 just the fully covered pixels pass. If glyphs were drawn half a pixel off, their
    // edges would blend and the count would fall.
    const auto solid = [](Color4B c) { return c.r > 250; };
    l->setPosition(40, 40);
    const Box sharp = where(frame(), solid);
    l->setPosition(40.5f, 40.5f);
    const Box moved = where(frame(), solid);
    ASSERT_GT(sharp.count, 100);
    // Half a pixel off, the same pixels are fully covered: none turned grey.
    EXPECT_EQ(moved.count, sharp.count);
    EXPECT_NEAR(moved.x0, sharp.x0, 1);
}

TEST_F(LabelRender, WrapsToTheBoxWidth) {
    // The box fixes the width at 120 and gives 0 for the height, which then follows from the
    // lines. Fourteen letters of roughly 24 pixels are about 336 wide, so they need at least three
    // lines.
    auto l = label("가나다라마바사아자차카타파하", 24, {120, 0});
    l->setPosition(30, 10);
    const Size size = l->contentSize();
    EXPECT_EQ(size.width, 120);
    EXPECT_GE(l->layout().lines.size(), 3u);
    const Box box = where(frame(), ink);
    EXPECT_GE(box.x0, 30);
    EXPECT_LE(box.x1, 30 + 120);
    // Ink taller than two letter sizes shows that the lines are stacked and not drawn over each
    // other.
    EXPECT_GT(box.y1 - box.y0, 2 * 24);
    EXPECT_LE(box.y1, 10 + size.height);
}

TEST_F(LabelRender, GlyphsAddedLaterReachTheScreen) {
    // Small pages, so that new letters land in rows uploaded later and on further pages.
    text_ = std::make_shared<TextSystem>(128);
    auto l = label("가", 26);
    l->setPosition(10, 10);
    // This frame uploads the first letter, so the letters set below reach a texture that already
    // exists.
    ASSERT_GT(where(frame(), ink).count, 20);
    l->setString("가나다라마바사아자차카타파하거너더러머버서어저처커터퍼허");
    l->setDimensions({280, 0});
    const std::vector<Color4B> pixels = frame();
    ASSERT_GT(text_->atlas().pages().size(), 1u);
    // Every letter has ink inside its own cell.
    for (const PlacedGlyph& g : l->layout().glyphs) {
        // Glyph positions are relative to the label's lower left corner, so the label's position
        // of 10 is added to get frame pixels.
        const int x0 = 10 + static_cast<int>(g.x), y0 = 10 + static_cast<int>(g.baseline);
        int count = 0;
        // Searches the 16 rows above the baseline, across the glyph's advance. A letter whose
        // pixels never reached the texture would leave this cell empty.
        for (int y = y0; y < y0 + 16; ++y) {
            for (int x = x0; x < x0 + static_cast<int>(g.advance); ++x) count += ink(pixels[y * kW + x]);
        }
        EXPECT_GT(count, 10) << "letter at " << g.byteOffset;
    }
}

TEST_F(LabelRender, LabelsShareOneDrawCall) {
    for (int i = 0; i < 8; ++i) label("가나다 " + std::to_string(i), 20)->setPosition(10, 10 + 20 * i);
    frame();  // rasterises and uploads
    auto& r = director_->renderer();
    // Resetting after the first frame makes the counts below cover a single draw with the atlas
    // already filled.
    r.resetStats();
    draw();
    EXPECT_EQ(r.stats().drawCalls, 1);
    EXPECT_EQ(r.stats().quads, 8 * 4);  // four inked letters each; spaces draw nothing
    // One draw call for all labels relies on their glyphs sharing one page, and so one texture.
    EXPECT_EQ(text_->atlas().pages().size(), 1u);
}

TEST_F(LabelRender, TheDirectorsTextSystemServesEveryLabel) {
    const std::shared_ptr<TextSystem>& shared = director_->text();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(director_->text().get(), shared.get());
    // From here on label() uses the director's text system in place of the fixture's own.
    text_ = shared;
    for (int i = 0; i < 3; ++i) label("나눔 " + std::to_string(i), 24)->setPosition(10, 10 + 30 * i);
    EXPECT_GT(where(frame(), ink).count, 100);
    const std::size_t pages = shared->atlas().pages().size();
    // Letters the atlas already holds are not rasterised again for a new label.
    label("나눔 0", 24)->setPosition(10, 120);
    frame();
    EXPECT_EQ(shared->atlas().pages().size(), pages);
    // No page is left with changes still waiting for upload once the frame is done.
    for (int p = 0; p < static_cast<int>(pages); ++p) EXPECT_TRUE(shared->atlas().takeDirty(p).empty());
}

// Clears the atlas when it is drawn, between the labels before and after it.
class AtlasClearer : public Node {
public:
    explicit AtlasClearer(std::shared_ptr<TextSystem> text) : text_(std::move(text)) {}
    void draw(Renderer&, const Mat4&) override {
        if (on) text_->atlas().clear();
    }
    // Stays off for the first frame, which gives the reference picture, and is switched on for the
    // second.
    bool on = false;

private:
    std::shared_ptr<TextSystem> text_;
};

TEST_F(LabelRender, ClearingTheAtlasMidFrameKeepsWhatWasQueued) {
    struct Case {
        int pageSize;
        const char* before;
        const char* after;
    };
    // 40-pixel letters: pages that go away with the clear (one letter a page), and a page whose
    // texture is filled again with other letters where the first label's were.
    for (const Case c : {Case{64, "가나다", "라"}, Case{128, "가", "나"}}) {
        scene_->removeAllChildren();
        text_ = std::make_shared<TextSystem>(c.pageSize);
        label(c.before, 40)->setPosition(10, 60);
        auto clearer = std::make_shared<AtlasClearer>(text_);
        // It goes in between the two labels, so the first label's quads are already queued when
        // the clear comes and the second label has to place its letter again.
        scene_->addChild(clearer);
        label(c.after, 40)->setPosition(200, 60);
        const std::vector<Color4B> want = frame();
        ASSERT_GT(where(want, ink).count, 100) << c.before;

        clearer->on = true;
        const std::vector<Color4B> got = frame();
        // The text system is new for each case, so a count of 1 means that this clear was the only
        // one.
        EXPECT_EQ(text_->atlas().clearCount(), 1u);
        int differing = 0;
        // A channel may differ a little, up to the tolerance of 8, but no pixel may differ by
        // more.
        for (std::size_t i = 0; i < want.size(); ++i) differing += gfxtest::near(got[i], want[i], 8) ? 0 : 1;
        EXPECT_EQ(differing, 0) << c.before;
    }
}

}  // namespace
}  // namespace engine
