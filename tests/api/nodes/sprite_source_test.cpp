// Where a sprite's picture comes from: writable folder, package, file manifest, resource archive;
// at once and in the background.
#include "LogCapture.h"
#include "PictureFixture.h"

#include "api/nodes/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/Sprite.h"

namespace {

using apitest::kBlack;
using apitest::kBlue;
using apitest::kGreen;
using apitest::kRed;
using apitest::kYellow;
using apitest::near;
using kova::Sprite;

// Establishes where a sprite finds its picture by giving the competing sources different colours
// and reading which one reaches the screen. In the two table tests red stands for the writable
// folder, green for a plain package file, blue for a file named by the manifest and yellow for an
// archive entry. Files, manifest and archive must be in place before create is called, and
// background sprites need settle() before their pixels count. The remaining tests cover save
// slots, reuse of loaded textures, sizes known ahead of the picture, and replacing the picture of
// an existing sprite.
class SpriteSource : public apitest::PictureTest {
protected:
    // Everything defaults to absent, so a case names just the sources that exist. manifestEntry by
    // itself gives a manifest name with no file or archive entry behind it.
    struct Case {
        const char* what;
        bool writable = false;                                // a red file in the writable folder
        bool plain = false;                                   // a green plain file in the package
        bool manifestOnDisk = false;                          // a blue file under the manifest's name
        bool manifestInArchive = false;                       // a yellow entry under the manifest's name in res.vbk
        bool manifestEntry = false;                           // the manifest names a file (on disk or not)
        std::optional<engine::Color4B> shows = std::nullopt;  // none: the sprite cannot be made
    };

    // Each case under its own name, made at once and in the background, then drawn.
    void check(const std::vector<Case>& cases, bool withArchive) {
        // Gathered over all cases first, because resourceArchive takes the whole list of entries
        // in one call.
        std::vector<std::pair<std::string, std::vector<uint8_t>>> entries;
        for (size_t i = 0; i < cases.size(); ++i) {
            const Case& c = cases[i];
            // The index keeps the cases apart, so a file or loaded picture of one cannot answer
            // for another. Case 1 asks for pics/c1.png, and its manifest name is image/P1.png.
            std::string name = "pics/c" + std::to_string(i) + ".png";
            std::string packaged = "image/P" + std::to_string(i) + ".png";
            if (c.writable) png(writable_, name, kRed);
            if (c.plain) png(root_, name, kGreen);
            // Each of the three manifest flags needs the entry, since nothing else links the
            // requested name to the packaged one.
            if (c.manifestEntry || c.manifestOnDisk || c.manifestInArchive) api().FILES.set("image/" + name, packaged);
            if (c.manifestOnDisk) png(root_, packaged, kBlue);
            if (c.manifestInArchive) entries.push_back({packaged, apitest::pngBytes(16, 8, kYellow)});
        }
        // The archive's mere presence changes the rules: a plain file without a manifest entry is
        // accepted without it and refused with it. It is therefore set up on request, and before
        // the first create.
        if (withArchive) resourceArchive(entries);

        std::vector<std::shared_ptr<Sprite>> made;
        for (size_t i = 0; i < cases.size(); ++i) {
            for (bool atOnce : {true, false}) {
                std::string name = "pics/c" + std::to_string(i) + ".png";
                auto s =
                    Sprite::create(api(), "s" + std::to_string(i) + (atOnce ? "a" : "b"), name, std::nullopt, atOnce);
                made.push_back(s);
                // A picture that cannot be found gives null straight away in the background mode
                // too, not after a failed load.
                EXPECT_EQ(s != nullptr, cases[i].shows.has_value()) << cases[i].what << (atOnce ? " at once" : "");
                if (!s) continue;
                // Each case gets a column and each mode a row, so one snapshot serves them all.
                // Case 2 lies at x 100, with y 100 for at once and y 200 for the background.
                s->setPosition(20.0 + 40 * i, atOnce ? 100.0 : 200.0);
                api().AttachDisplay(s);
            }
        }
        // Lets the background pictures arrive; the lower row cannot be relied on before this.
        settle();
        auto img = snapshot();
        for (size_t i = 0; i < cases.size(); ++i) {
            if (!cases[i].shows) continue;
            for (bool atOnce : {true, false})
                EXPECT_TRUE(near(at(img, 20 + 40 * i, atOnce ? 100 : 200), *cases[i].shows))
                    << cases[i].what << (atOnce ? " at once" : " in the background");
        }
    }
};

// Where two sources hold the name, the colour shows which one is asked first. A case without
// .shows expects create to return null, as for a manifest name with no file behind it.
TEST_F(SpriteSource, WithoutTheArchiveTheWritableFolderThenThePlainFileThenTheManifest) {
    check(
        {
            {.what = "writable over plain", .writable = true, .plain = true, .shows = kRed},
            {.what = "writable over manifest", .writable = true, .manifestOnDisk = true, .shows = kRed},
            {.what = "plain only", .plain = true, .shows = kGreen},
            {.what = "plain over manifest", .plain = true, .manifestOnDisk = true, .shows = kGreen},
            {.what = "manifest only", .manifestOnDisk = true, .shows = kBlue},
            {.what = "manifest names a missing file", .manifestEntry = true},
            {.what = "nothing"},
        },
        false);
}

// The order of plain file and manifest turns round here: with both present the result is blue,
// where the test above expects green.
TEST_F(SpriteSource, WithTheArchivePlainFilesNeedTheManifestWhoseEntryMayLieInTheArchive) {
    check(
        {
            {.what = "writable still wins", .writable = true, .plain = true, .shows = kRed},
            {.what = "plain file not in the manifest", .plain = true},
            {.what = "manifest over plain", .plain = true, .manifestOnDisk = true, .shows = kBlue},
            {.what = "manifest entry only in the archive", .manifestInArchive = true, .shows = kYellow},
            {.what = "manifest entry nowhere", .manifestEntry = true},
        },
        true);
}

TEST_F(SpriteSource, ASaveSlotsPictureComesFromTheWritableFolderAlone) {
    // Every other source holds "save/2/screenshot.png" and "save/3/screenshot.png"; only slot 3 has its own.
    for (const char* slot : {"2", "3"}) {
        const std::string name = std::string("save/") + slot + "/screenshot.png";
        const std::string packaged = std::string("image/S") + slot + ".png";
        // Each slot gets a plain file, one under image/ and one through the manifest. If the
        // look-up fell back to any of these, slot 2 would yield a sprite instead of null.
        png(root_, name, kGreen);
        png(root_, "image/" + name, kGreen);
        api().FILES.set("image/" + name, packaged);
        png(root_, packaged, kBlue);
    }
    png(writable_, "save/3/screenshot.png", kRed);
    for (bool atOnce : {true, false}) {
        EXPECT_EQ(Sprite::create(api(), "two", "save/2/screenshot.png", std::nullopt, atOnce), nullptr) << atOnce;
        auto three = Sprite::create(api(), "three", "save/3/screenshot.png", std::nullopt, atOnce);
        ASSERT_NE(three, nullptr) << atOnce;
        three->setPosition(100.0, 100.0);
        api().AttachDisplay(three);
        // Needed for the background pass, where the red picture may still be on its way.
        settle();
        EXPECT_TRUE(near(at(snapshot(), 100, 100), kRed)) << atOnce;
        // and a picture changed to a slot's shows nothing but the slot's own
        auto other = Sprite::create(api(), "other", "image/S3.png", std::nullopt, true);
        ASSERT_NE(other, nullptr);
        other->setPosition(200.0, 100.0);
        api().AttachDisplay(other);
        // Slot 2 has no picture of its own, so the call leaves the blue one in place rather than
        // clearing it or taking a package file.
        other->setSprite("save/2/screenshot.png");
        EXPECT_TRUE(near(at(snapshot(), 200, 100), kBlue)) << "kept";
        other->setSprite("save/3/screenshot.png");
        EXPECT_TRUE(near(at(snapshot(), 200, 100), kRed));
        // Clears the screen for the second pass, which uses the same ids and positions.
        api().DetachDisplay(three);
        api().DetachDisplay(other);
    }
}

TEST_F(SpriteSource, AnArchivedPictureWithoutManifestEntryIsFoundUnderImagePrefix) {
    resourceArchive({{"image/bare.png", apitest::pngBytes(16, 8, kYellow)}});
    // Without a manifest entry there is no file to name, so the sprite cannot be made...
    EXPECT_EQ(Sprite::create(api(), "s", "bare.png", std::nullopt, true), nullptr);
    // ...but the archive look-up itself takes "image/" + path.
    auto fromZip = api().getSpriteFromZips("bare.png");
    // The look-up returns an engine sprite that already has the picture's size, with no settling
    // in between.
    ASSERT_NE(fromZip, nullptr);
    EXPECT_EQ(fromZip->contentSize(), (engine::Size{16, 8}));
}

TEST_F(SpriteSource, AnArchivedPictureReadAtOnceIsShownAtOnceByALaterBackgroundSprite) {
    resourceArchive({{"image/P.png", apitest::pngBytes(16, 8, kYellow)}, {"image/Q.png", apitest::pngBytes(16, 8, kRed)}});
    api().FILES.set("image/pre.png", "image/P.png");
    api().FILES.set("image/late.png", "image/Q.png");
    // The node is dropped at once, but its loaded picture has to outlive it for the next sprite to
    // use.
    ASSERT_NE(Sprite::create(api(), "gone", "pre.png", std::nullopt, true), nullptr);  // made and dropped
    auto shown = Sprite::create(api(), "shown", "pre.png");
    auto late = Sprite::create(api(), "late", "late.png");
    ASSERT_TRUE(shown && late);
    // Both sprites ask for background loading and nothing has settled yet. The difference is that
    // image/P.png was read before and image/Q.png was not.
    EXPECT_FALSE(shown->sprite()->isLoading());
    EXPECT_TRUE(late->sprite()->isLoading());  // never read before: on its way
    shown->setPosition(100.0, 100.0);
    api().AttachDisplay(shown);
    EXPECT_TRUE(near(at(snapshot(), 100, 100), kYellow));
}

TEST_F(SpriteSource, AnArchivedPicturePreloadedIsShownAtOnceAndOneFoundNowhereIsNoEntryNorMessage) {
    resourceArchive({{"image/PreloadedP.png", apitest::pngBytes(16, 8, kYellow)}});
    api().FILES.set("image/pre.png", "image/PreloadedP.png");
    api().FILES.set("image/gone.png", "image/G.png");
    auto& cache = api().director().textures();
    // Counted before the preloads, so the later check sees exactly what they add.
    const std::size_t before = cache.size();
    // Has to start before the preloads, or a message from the missing picture would go unnoticed.
    testing_support::LogCapture log;
    Sprite::preload(api(), "gone", "pre.png");
    Sprite::preload(api(), "absent", "gone.png");
    auto shown = Sprite::create(api(), "shown", "pre.png");
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->sprite()->isLoading());
    // Preloading takes an id but must not leave a node registered under it.
    EXPECT_FALSE(api()._regist_.Display.contains("gone"));
    shown->setPosition(100.0, 100.0);
    api().AttachDisplay(shown);
    EXPECT_TRUE(near(at(snapshot(), 100, 100), kYellow));
    EXPECT_EQ(cache.find("zip:image/G.png"), nullptr);
    // One more in total: the preloaded picture. The missing one adds nothing, and the shown sprite
    // shares the texture already there. Unlike the look-up above, this count does not depend on
    // how a key is spelled.
    EXPECT_EQ(cache.size(), before + 1);
    EXPECT_TRUE(log.lines().empty()) << (log.lines().empty() ? "" : log.lines().front());
}

TEST_F(SpriteSource, BackgroundSpriteHasItsManifestSizeBeforeThePictureArrives) {
    png(root_, "bg.png", kGreen, 16, 8);
    // The listed size differs from the 16 x 8 file, so the checks can tell which of the two was
    // used. The other picture is listed without the image/ prefix, and that key has to be found
    // too.
    api().IMAGES.set("image/bg.png", {40, 20});
    png(root_, "other.png", kRed, 16, 8);
    api().IMAGES.set("other.png", {30, 10});
    png(root_, "unlisted.png", kBlue, 16, 8);

    auto s = Sprite::create(api(), "bg", "bg.png");
    auto other = Sprite::create(api(), "other", "other.png");
    auto unlisted = Sprite::create(api(), "unlisted", "unlisted.png");
    ASSERT_TRUE(s && other && unlisted);
    // The sizes below mean something only while the picture is still loading, so this has to hold
    // first.
    ASSERT_TRUE(s->sprite()->isLoading());
    EXPECT_EQ(s->contentSize(), (std::pair<double, double>{40, 20}));
    EXPECT_EQ(s->width, 40);
    EXPECT_EQ(s->height, 20);
    EXPECT_EQ(other->contentSize(), (std::pair<double, double>{30, 10}));
    // With no listed size there is nothing to go by yet: the content size is zero and width holds
    // no value.
    EXPECT_EQ(unlisted->contentSize(), (std::pair<double, double>{0, 0}));
    EXPECT_FALSE(unlisted->width);

    s->setPosition(200.0, 300.0);
    api().AttachDisplay(s);
    settle();
    EXPECT_FALSE(s->sprite()->isLoading());
    // The listed size stays after the picture arrives, while the unlisted sprite now takes the
    // picture's own 16 x 8.
    EXPECT_EQ(s->contentSize(), (std::pair<double, double>{40, 20}));
    EXPECT_EQ(unlisted->contentSize(), (std::pair<double, double>{16, 8}));
    auto img = snapshot();
    // The box covers x 180 to 220 and y 290 to 310. Drawn at its own size the picture would cover
    // just 192 to 208 by 296 to 304, so green at (182, 292) shows that it is stretched.
    EXPECT_TRUE(near(at(img, 182, 292), kGreen));  // the 16 x 8 picture fills the 40 x 20 box
    EXPECT_TRUE(near(at(img, 217, 308), kGreen));
    EXPECT_TRUE(near(at(img, 223, 300), kBlack));
}

TEST_F(SpriteSource, SetSpriteShowsAnotherPictureButKeepsThePathOfCreation) {
    png(root_, "a.png", kRed);
    png(root_, "P_b.png", kGreen, 20, 10);
    api().FILES.set("image/b.png", "P_b.png");
    png(root_, "c.png", kBlue);
    auto s = Sprite::create(api(), "s", "a.png", std::string("hover.png"), true);
    ASSERT_NE(s, nullptr);
    s->setPosition(100.0, 100.0);
    api().AttachDisplay(s);
    // Kept to show later that the sprite has really moved to another texture.
    const unsigned first = s->getTextureName();
    EXPECT_NE(first, 0u);
    EXPECT_EQ(first, s->sprite()->texture()->id());

    s->setSprite("b.png");
    EXPECT_TRUE(near(at(snapshot(), 100, 100), kGreen));
    EXPECT_EQ(s->contentSize(), (std::pair<double, double>{20, 10}));
    EXPECT_NE(s->getTextureName(), first);
    // A record saved now would bring back a.png, not the b.png on screen, because setSprite leaves
    // the creation path alone.
    EXPECT_EQ(std::get<std::string>(s->path), "a.png");
    EXPECT_EQ(s->serialize()["path"], "a.png");
    EXPECT_EQ(s->serialize()["overoll"], "hover.png");

    s->setSprite("c.png");  // a plain file
    EXPECT_TRUE(near(at(snapshot(), 100, 100), kBlue));
    s->setSprite("nowhere.png");  // kept
    EXPECT_TRUE(near(at(snapshot(), 100, 100), kBlue));

    api().DetachDisplay(s);
    // Once detached, the sprite reports 0 in place of a texture name.
    EXPECT_EQ(s->getTextureName(), 0u);
    // No check follows; the call just has to return without harm on a sprite that has left the
    // scene.
    s->setSprite("b.png");  // nothing once exited
}

TEST_F(SpriteSource, SetSpriteReadsTheArchiveWhenNoFileExists) {
    png(root_, "a.png", kRed);
    // With an archive present a plain file counts only through the manifest, so without this entry
    // the create below would return null.
    api().FILES.set("image/a.png", "a.png");
    api().FILES.set("image/z.png", "image/Z.png");
    resourceArchive({{"image/Z.png", apitest::pngBytes(16, 8, kYellow)}});
    auto s = Sprite::create(api(), "s", "a.png", std::nullopt, true);
    ASSERT_NE(s, nullptr);
    s->setPosition(100.0, 100.0);
    api().AttachDisplay(s);
    // The manifest names image/Z.png, which is not on disk, so the picture has to come from the
    // archive.
    s->setSprite("z.png");
    EXPECT_TRUE(near(at(snapshot(), 100, 100), kYellow));
}

TEST_F(SpriteSource, TextureSpriteShowsTheTexture) {
    auto texture = engine::Texture::fromImage(apitest::solid(10, 10, kGreen));
    auto s = Sprite::create(api(), "ScreenShot", texture);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->getTextureName(), texture->id());
    // There is no file name to save, and gen gives null for a sprite record without a path, so
    // such a sprite does not come back from its record.
    EXPECT_FALSE(s->serialize().contains("path"));
    s->setPosition(50.0, 50.0);
    api().AttachDisplay(s);
    EXPECT_TRUE(near(at(snapshot(), 50, 50), kGreen));
    // The typed null pointer selects the texture overload of create, which answers with null
    // instead of an empty sprite.
    EXPECT_EQ(Sprite::create(api(), "none", std::shared_ptr<engine::Texture>()), nullptr);
}

}  // namespace
