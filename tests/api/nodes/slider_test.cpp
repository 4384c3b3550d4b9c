// Sliders: made from files or from the archive, their value, and re-creation from a record.
#include "PictureFixture.h"

#include "api/nodes/Slider.h"
#include "engine/scene/Slider.h"

namespace {

using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::near;
using kova::Slider;

// Drives a slider node from its pictures to the screen: three images go to disk or into an
// archive, create or gen turns them into a node, and the result is read back from the node's
// fields, the engine widget and pixels. Two values are watched side by side, the number stored on
// the node and the one held by the widget, because they can differ. The drawing checks need the
// node positioned and attached before the snapshot.
class SliderTest : public apitest::PictureTest {
protected:
    // A red 100 x 10 track, a green fill of the same size and a blue 10 x 20 thumb.
    void pictures(const testing_support::TempFolder& folder, const std::string& prefix) {
        png(folder, prefix + "track.png", kRed, 100, 10);
        png(folder, prefix + "fill.png", kGreen, 100, 10);
        png(folder, prefix + "thumb.png", kBlue, 10, 20);
    }
    // Fill on the left of x 300 for value 50, track on the right; the thumb in the middle.
    void expectHalfFilled(const std::string& what) {
        // Centred on (300, 300), the track spans x 250 to 350 and y 295 to 305. Point y 308 is
        // below the track but inside the 20 high thumb, which reaches 310, so blue there can come
        // from the thumb alone.
        auto img = snapshot();
        EXPECT_TRUE(near(at(img, 260, 300), kGreen)) << what;
        EXPECT_TRUE(near(at(img, 340, 300), kRed)) << what;
        EXPECT_TRUE(near(at(img, 300, 308), kBlue)) << what;
    }
};

TEST_F(SliderTest, FromFilesWithValuesFromZeroToAHundred) {
    pictures(root_, "");
    png(root_, "P_fill.png", kGreen, 100, 10);
    // The manifest key carries the image/ prefix, while create gets the bare name fill.png.
    api().FILES.set("image/fill.png", "P_fill.png");  // a manifest entry or the name itself
    auto s = Slider::create(api(), "vol", "track.png", "fill.png", "thumb.png");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, "Slider");
    EXPECT_EQ(s->value, 0);
    EXPECT_EQ(s->getValue(), 0);
    EXPECT_EQ(s->slider()->maximum(), 100);
    s->setPosition(300.0, 300.0);
    api().AttachDisplay(s);
    // At value 0 no fill is drawn, so the point that turns green at 50 still shows the red track.
    EXPECT_TRUE(near(at(snapshot(), 260, 300), kRed));

    s->setValue(50);
    EXPECT_EQ(s->value, 50);
    expectHalfFilled("files");

    s->setValue(150);
    // The node keeps the number it was given, while the widget clamps it to its maximum: 150 is
    // stored and getValue reports 100.
    EXPECT_EQ(s->value, 150);
    EXPECT_EQ(s->getValue(), 100);

    // This bypasses the node, so getValue follows the widget to 30 while the stored value stays at
    // 150 from the call before.
    s->slider()->setValue(30);  // as the user's dragging does
    EXPECT_EQ(s->getValue(), 30);
    EXPECT_EQ(s->value, 150);

    s->setEnabled(false);
    EXPECT_FALSE(s->slider()->isEnabled());
    s->setEnabled(true);
    EXPECT_TRUE(s->slider()->isEnabled());
}

TEST_F(SliderTest, FromTheArchiveWhenAFileIsMissing) {
    png(root_, "track.png", kRed, 100, 10);  // one file on disk is not enough
    resourceArchive({{"image/track.png", apitest::pngBytes(100, 10, kRed)},
                     {"image/P_fill.png", apitest::pngBytes(100, 10, kGreen)},
                     {"image/thumb.png", apitest::pngBytes(10, 20, kBlue)}});
    // The fill is reached through its manifest name; the track and thumb have no entry and are
    // found in the archive under image/ plus their name.
    api().FILES.set("image/fill.png", "image/P_fill.png");
    auto s = Slider::create(api(), "vol", "track.png", "fill.png", "thumb.png");
    ASSERT_NE(s, nullptr);
    s->setPosition(300.0, 300.0);
    api().AttachDisplay(s);
    s->setValue(50);
    expectHalfFilled("archive");

    // One picture that is found nowhere is enough to make create return null, although the other
    // two exist.
    EXPECT_EQ(Slider::create(api(), "bad", "track.png", "fill.png", "nothumb.png"), nullptr);
}

TEST_F(SliderTest, HasNoBackLinkSoItsParentsChildrenSkipIt) {
    pictures(root_, "");
    auto parent = kova::Node::create(api(), "p");
    api().AttachDisplay(parent);
    auto s = Slider::create(api(), "vol", "track.png", "fill.png", "thumb.png");
    api().AttachDisplay(s, "p");
    // The engine parent is set, but the engine node does not lead back to the slider, so code that
    // walks children() will not meet it.
    EXPECT_EQ(kova::Node::fromEngine(s->node.get()), nullptr);
    EXPECT_TRUE(parent->children().empty());
    EXPECT_EQ(s->node->parent(), parent->node.get());
}

TEST_F(SliderTest, GenRebuildsFromTheImagesButStartsAtZero) {
    pictures(root_, "ui/");
    nlohmann::json record = {{"type", "Slider"},
                             {"id", "vol"},
                             {"img1", "ui/track.png"},
                             {"img2", "ui/fill.png"},
                             {"img3", "ui/thumb.png"},
                             {"value", 70},
                             {"_x", 300},
                             {"_y", 300},
                             {"opacity", 200},
                             {"zOrder", 2},
                             {"drawOrder", 4}};
    // gen hands back a base pointer. The cast keeps a null as null, so the check below covers both
    // a failed build and a wrong type.
    auto s = std::dynamic_pointer_cast<Slider>(Slider::gen(api(), record));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->id, "vol");
    EXPECT_EQ(s->img1, "ui/track.png");
    EXPECT_EQ(s->img2, "ui/fill.png");
    EXPECT_EQ(s->img3, "ui/thumb.png");
    // The record says 70, yet both values start at 0; a caller who wants the saved value has to
    // call setValue after gen.
    EXPECT_EQ(s->value, 0);
    EXPECT_EQ(s->getValue(), 0);
    EXPECT_EQ(s->opacity, 200);
    EXPECT_EQ(s->zOrder, 2);
    EXPECT_EQ(s->drawOrder, 4);
    EXPECT_EQ(s->position(), (std::pair<double, double>{300, 300}));

    nlohmann::json again = s->serialize();
    EXPECT_EQ(again["img2"], "ui/fill.png");
    // The same record built a slider above, so the null is due to the missing img3 alone.
    record.erase("img3");
    EXPECT_EQ(Slider::gen(api(), record), nullptr);
}

}  // namespace
