// Screenshots: what the picture holds, the nodes left out of it, the PNG file and the texture cache,
// refused paths and write failures, and who holds the screenshot sprite; evicting unused textures.
#include "PictureFixture.h"

#include <filesystem>

#include "LogCapture.h"

#include "api/media/ScreenShot.h"
#include "api/nodes/ColorLayer.h"
#include "api/nodes/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/Sprite.h"

namespace {

using apitest::kBlack;
using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::near;
using kova::ColorLayer;
using kova::Sprite;

// Tests drive the screenshot through three helpers. rect puts a coloured rectangle on the display,
// shoot takes the screenshot and returns the sprite handed to the callback, and written reads the
// PNG back from the writable folder. Pixels are then compared in design coordinates counted from
// the top-left, either in that file or in a snapshot of the screen.
class ScreenShotTest : public apitest::PictureTest {
protected:
    // A w x h rectangle whose top-left corner is at (x, y), design pixels from the top-left.
    std::shared_ptr<ColorLayer> rect(const std::string& id, engine::Color4B c, double x, double y, double w, double h) {
        auto l = ColorLayer::create(api(), id, c.r, c.g, c.b, 255, w, h);
        EXPECT_NE(l, nullptr);
        // The position given is the bottom-left corner, so the height is added to y. For rect(100,
        // 50, 200, 100) that is (100, 150), and the rectangle covers x 100 to 299 and y 50 to 149.
        l->setPosition(x, y + h);
        api().AttachDisplay(l);
        return l;
    }
    // A screenshot written to the path; the sprite the callback was given.
    std::shared_ptr<Sprite> shoot(const std::optional<std::string>& path = std::nullopt) {
        std::shared_ptr<Sprite> got;
        bool called = false;
        // The lambda writes to locals by reference, which holds only because the callback has run
        // by the time the call returns. The called flag tells a callback that got a null sprite
        // from one that did not run.
        kova::takeScreenShot(
            api(),
            [&](std::shared_ptr<Sprite> s) {
                called = true;
                got = std::move(s);
            },
            path);
        EXPECT_TRUE(called) << "the callback runs within the call";
        return got;
    }
    engine::Image written(const std::string& path) {
        std::string error;
        auto img = engine::loadImageFile(writable_.path(path), error);
        EXPECT_TRUE(img) << error;
        // A file that cannot be read fails the test but still yields an empty image, so a caller
        // that goes on to read pixels should check the size first.
        return img ? *img : engine::Image{};
    }
};

TEST_F(ScreenShotTest, PictureHasTheDesignSizeAndIsBlackWhereNothingIsDrawn) {
    rect("r", kRed, 100, 50, 200, 100);
    const engine::Size before = window_->windowSize();
    // Two 16:9 windows, one small and one large, and one taller than wide: neither the window's
    // size nor its shape may leak into the picture.
    for (auto [w, h] : {std::pair{320, 180}, {1920, 1080}, {700, 900}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        window_->setWindowSize(w, h);
        shoot("shot.png");
        auto img = written("shot.png");
        // Asserted rather than expected, because the pixel reads below need a picture of this
        // size.
        ASSERT_EQ(img.width, apitest::kW);
        ASSERT_EQ(img.height, apitest::kH);
        EXPECT_TRUE(near(at(img, 110, 60), kRed));
        EXPECT_TRUE(near(at(img, 290, 140), kRed));
        // Besides two corners and the centre, the points hug the rectangle: x 99 is one pixel left
        // of its edge at 100, and y 151 is just below its last row, 149.
        for (auto [x, y] : {std::pair{0, 0}, {99, 60}, {110, 151}, {1279, 719}, {640, 360}})
            EXPECT_TRUE(near(at(img, x, y), kBlack)) << x << "," << y;
    }
    window_->setWindowSize(static_cast<int>(before.width), static_cast<int>(before.height));
}

TEST_F(ScreenShotTest, NodesKeptOutAreMissingAndAfterwardsAsTheyWere) {
    // The four rectangles cross the two settings, included or kept out and visible or hidden. Each
    // is 100 wide and they start 200 apart, so the samples at x 50, 250, 450 and 650 fall in the
    // middle of one each.
    auto kept = rect("kept", kRed, 0, 0, 100, 100);
    auto out = rect("out", kGreen, 200, 0, 100, 100);
    out->setIncludeScreenShot(false);
    auto hiddenOut = rect("hiddenOut", kBlue, 400, 0, 100, 100);
    hiddenOut->setIncludeScreenShot(false);
    hiddenOut->setVisible(false);
    auto hiddenKept = rect("hiddenKept", kBlue, 600, 0, 100, 100);
    hiddenKept->setVisible(false);

    // Read inside the callback to show that the node left out is visible again before the receiver
    // gets the sprite, not merely after the call returns.
    bool visibleInCallback = false;
    kova::takeScreenShot(
        api(), [&](std::shared_ptr<Sprite>) { visibleInCallback = out->isVisible(); }, "shot.png");
    auto img = written("shot.png");
    EXPECT_TRUE(near(at(img, 50, 50), kRed));
    EXPECT_TRUE(near(at(img, 250, 50), kBlack));
    EXPECT_TRUE(near(at(img, 450, 50), kBlack));
    EXPECT_TRUE(near(at(img, 650, 50), kBlack));

    EXPECT_TRUE(visibleInCallback);
    // Both the method and the field are read, so a restore that puts back just one of them fails.
    EXPECT_TRUE(out->isVisible());
    EXPECT_TRUE(out->visible);
    // A restore that simply made every kept-out node visible would fail here, since this one was
    // hidden before.
    EXPECT_FALSE(hiddenOut->isVisible());
    EXPECT_FALSE(hiddenOut->visible);
    EXPECT_FALSE(hiddenKept->isVisible());
    EXPECT_TRUE(near(at(snapshot(), 250, 50), kGreen)) << "the screen shows it again";
}

TEST_F(ScreenShotTest, SpriteShowsThePictureUprightAtTheCentre) {
    // Red fills the top 100 rows alone, so a picture shown upside down would be black at y 50.
    rect("top", kRed, 0, 0, apitest::kW, 100);
    auto sprite = shoot();
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->id, "ScreenShot");
    EXPECT_EQ(api().FindNode("ScreenShot"), nullptr) << "not registered";
    EXPECT_EQ(sprite->position(), (std::pair<double, double>{apitest::kW / 2.0, apitest::kH / 2.0}));

    // The strip itself has to go first; otherwise the red found below could come from it and not
    // from the screenshot sprite.
    api().ClearDisplay();
    api().scene()->layer->removeAllChildren(true);
    api().scene()->addChild(sprite);
    auto img = snapshot();
    EXPECT_TRUE(near(at(img, 640, 50), kRed));
    EXPECT_TRUE(near(at(img, 640, 600), kBlack));
}

TEST_F(ScreenShotTest, SecondPictureToTheSamePathIsWhatASpriteFromItShows) {
    auto r = rect("r", kRed, 0, 0, apitest::kW, apitest::kH);
    shoot("shot.png");
    // Loading the first picture puts its red texture in the cache. Without this step the second
    // sprite would have nothing stale to pick up and the test would prove nothing.
    auto first = Sprite::create(api(), "first", "shot.png", std::nullopt, true);
    ASSERT_NE(first, nullptr);

    r->setColor(kGreen.r, kGreen.g, kGreen.b);
    shoot("shot.png");
    api().ClearDisplay();
    api().scene()->layer->removeAllChildren(true);
    // Same path, new content: a texture still cached from the first load would show red here.
    auto second = Sprite::create(api(), "second", "shot.png", std::nullopt, true);
    ASSERT_NE(second, nullptr);
    second->setPosition(640.0, 360.0);
    api().AttachDisplay(second);
    EXPECT_TRUE(near(at(snapshot(), 640, 360), kGreen));
}

TEST_F(ScreenShotTest, UnsafePathsAreRefusedAndTheCallbackRunsAllTheSame) {
    rect("r", kRed, 0, 0, 100, 100);
    // Each would land in the resource folder, a fresh sibling of the writable one.
    const std::string sibling = root_.root().filename().string();
    // The paths are taken from the writable folder. The second climbs out at once; the third goes
    // down into save, back up, and then up once more, so looking at the start of the path is not
    // enough to catch it.
    for (const std::string& path :
         {root_.path("absolute.png"), "../" + sibling + "/up.png", "save/../../" + sibling + "/deep.png"}) {
        SCOPED_TRACE(path);
        testing_support::LogCapture log;
        // Refusing the path concerns the file alone; the receiver still gets its sprite.
        EXPECT_NE(shoot(path), nullptr);
        EXPECT_TRUE(log.contains("takeScreenShot"));
        EXPECT_TRUE(log.contains(path));
    }
    for (const char* name : {"absolute.png", "up.png", "deep.png"})
        EXPECT_FALSE(std::filesystem::exists(root_.path(name))) << name;
    // Nothing may be left in the writable folder either, not even the save folder named in the
    // third path.
    EXPECT_TRUE(std::filesystem::is_empty(writable_.path()));
}

TEST_F(ScreenShotTest, FailedWriteIsPrinted) {
    rect("r", kRed, 0, 0, 100, 100);
    testing_support::LogCapture log;
    // The path stays inside the writable folder, so it is not refused. The write fails because its
    // folder does not exist, and the last check shows that the folder is not created on the way.
    EXPECT_NE(shoot("missing/folder/shot.png"), nullptr);
    EXPECT_TRUE(log.contains("missing/folder/shot.png was not written"));
    EXPECT_FALSE(std::filesystem::exists(writable_.path("missing")));
}

TEST_F(ScreenShotTest, SpriteLivesExactlyAsLongAsTheReceiverKeepsIt) {
    rect("r", kRed, 0, 0, 100, 100);
    std::weak_ptr<Sprite> dropped;
    std::weak_ptr<engine::Node> droppedObject;
    std::weak_ptr<engine::Texture> droppedTexture;
    // The callback keeps weak pointers alone, so once the call returns any other owner of the
    // sprite, its engine node or its texture would show up as a pointer that has not expired.
    kova::takeScreenShot(api(), [&](std::shared_ptr<Sprite> s) {
        dropped = s;
        droppedObject = s->node;
        droppedTexture = s->sprite()->texture();
    });
    EXPECT_TRUE(dropped.expired());
    EXPECT_TRUE(droppedObject.expired());
    // An entry in the texture cache would keep this one alive.
    EXPECT_TRUE(droppedTexture.expired());

    std::shared_ptr<Sprite> kept;
    kova::takeScreenShot(api(), [&](std::shared_ptr<Sprite> s) { kept = s; });
    ASSERT_NE(kept, nullptr);
    ASSERT_NE(kept->sprite(), nullptr);
    // The texture is still there after the call, held through the kept sprite.
    EXPECT_EQ(kept->sprite()->texture()->width(), apitest::kW);
    std::weak_ptr<engine::Node> object = kept->node;
    kept.reset();
    EXPECT_TRUE(object.expired());
}

}  // namespace

namespace {

using TextureEviction = apitest::PictureTest;

TEST_F(TextureEviction, UnusedTexturesLeaveTheCacheWhileAPasswordIsSet) {
    api().password = apitest::kArchivePassword;
    png(root_, "used.png", kRed);
    png(root_, "unused.png", kGreen);
    auto used = Sprite::create(api(), "used", "used.png", std::nullopt, true);
    // The returned pointer is dropped at the end of the statement, while used is held to the end
    // of the test.
    ASSERT_NE(Sprite::create(api(), "unused", "unused.png", std::nullopt, true), nullptr);
    auto& cache = director().textures();
    const std::string usedFile = api().files().fullPathForFilename("used.png");
    const std::string unusedFile = api().files().fullPathForFilename("unused.png");
    // Shows that the picture was cached under its full path, so that not finding it after the
    // eviction means it was removed and not that it was never there.
    ASSERT_NE(cache.find(unusedFile), nullptr);

    api().removeUnusedTextures();
    EXPECT_EQ(cache.find(unusedFile), nullptr);
    EXPECT_EQ(cache.find(usedFile), used->sprite()->texture());
}

}  // namespace
