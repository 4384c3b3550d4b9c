// Sprites made in the background from files and from password-protected archives.
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <map>
#include <string>

#include "TestZip.h"
#include "engine/scene/Sprite.h"
#include "engine/gfx/GfxFixture.h"
#include "TempFolder.h"
#include "native/NativeSprites.h"
#include "native/ZipEntry.h"

using namespace engine;
using gfxtest::near;

namespace {

constexpr Color4B kRed{220, 30, 40, 255};
constexpr Color4B kGreen{20, 200, 60, 255};
// Shared by the archive tests, which also search the captured error output for it, so it should
// stay a text that no ordinary message would contain.
const std::string kPassword = "s3cret-pass";

// Adds to the graphics fixture a temporary folder for pictures and archives, and a way to run
// frames until a background load is done.
class SpriteLoadingTest : public gfxtest::GfxTest {
protected:
    // Frames until the sprite's picture arrived, for at most five seconds.
    bool loadFinished(const Sprite& s) {
        // A steady clock, so a change of the system time can neither cut the wait short nor
        // stretch it.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (s.isLoading() && std::chrono::steady_clock::now() < until) {
            // No main loop runs in a test, so frames have to be driven by hand for the load to be
            // completed. The short delay leaves time to the loading side.
            director_->frame();
            SDL_Delay(1);
        }
        // False means the deadline passed, so callers assert on it before they look at pixels.
        return !s.isLoading();
    }
    // A 16 x 8 picture of one colour.
    std::string png(const std::string& name, Color4B c) {
        // Returns the path of the written file, ready to be passed to CreateSpriteAsync.
        return dir_.write(name, bytesOf(encodePng(gfxtest::solid(16, 8, c))));
    }
    // TempFolder is given its content as a string; the iterator range keeps zero bytes, which a
    // PNG contains.
    static std::string bytesOf(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }
    testing_support::TempFolder dir_;
};

}  // namespace

TEST_F(SpriteLoadingTest, FileSpriteExistsAtOnceAndShowsItsPictureAfterTheLoad) {
    auto sprite = native::CreateSpriteAsync(*director_, png("red.png", kRed), "", "");
    ASSERT_NE(sprite, nullptr);
    EXPECT_TRUE(sprite->isLoading());
    sprite->setPosition(100, 50);
    scene_->addChild(sprite);
    // Still the black background, as the sprite has no picture to draw yet.
    EXPECT_TRUE(near(pixelAt(100, 50), {0, 0, 0, 255}));
    ASSERT_TRUE(loadFinished(*sprite));
    EXPECT_EQ(sprite->contentSize(), (Size{16, 8}));
    EXPECT_TRUE(near(pixelAt(100, 50), kRed));
    // Centred at (100, 50), a 16 x 8 picture covers x 92 to 108 and y 46 to 54. This point is just
    // inside a corner and the next one just past the right edge.
    EXPECT_TRUE(near(pixelAt(107, 53), kRed));
    EXPECT_TRUE(near(pixelAt(109, 50), {0, 0, 0, 255}));
}

TEST_F(SpriteLoadingTest, PresetSizeFromTheImageSizesHoldsBeforeAndAfterTheLoad) {
    std::map<std::string, Size> imageSizes{{"image/bg.png", {40, 20}}};
    auto path = png("bg.png", kGreen);
    auto sprite = native::CreateSpriteAsync(*director_, path, "", "", imageSizes.at("image/bg.png"));
    ASSERT_NE(sprite, nullptr);
    // The preset applies before any picture has arrived, so a layout can rely on it at once.
    EXPECT_EQ(sprite->contentSize(), (Size{40, 20}));
    sprite->setPosition(100, 50);
    scene_->addChild(sprite);
    ASSERT_TRUE(loadFinished(*sprite));
    EXPECT_EQ(sprite->contentSize(), (Size{40, 20}));
    // The 16 x 8 picture fills the 40 x 20 box.
    EXPECT_TRUE(near(pixelAt(82, 42), kGreen));
    // The box covers x 80 to 120 and y 40 to 60. At its own size the picture would end at x 108
    // and y 54, so this point stays black unless the picture is stretched.
    EXPECT_TRUE(near(pixelAt(118, 58), kGreen));
    EXPECT_TRUE(near(pixelAt(122, 50), {0, 0, 0, 255}));
}

TEST_F(SpriteLoadingTest, EntryOfAPasswordArchiveLoadsOnlyWithTheRightPassword) {
    // Some builds of libzip lack AES, and then the archive could not even be written.
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) GTEST_SKIP() << "libzip built without AES";
    auto archive = dir_.file("res.zip");
    // The second entry is properly encrypted but its content is no PNG, which separates a failure
    // to open from a failure to decode.
    ASSERT_TRUE(nativetest::writeZip(archive, {{"image/face.png", encodePng(gfxtest::solid(10, 10, kGreen))},
                                               {"image/bad.png", {'n', 'o', 't', ' ', 'p', 'n', 'g'}}},
                                     kPassword));

    auto sprite = native::CreateSpriteAsync(*director_, "image/face.png", archive, kPassword);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(60, 60);
    scene_->addChild(sprite);
    ASSERT_TRUE(loadFinished(*sprite));
    EXPECT_EQ(sprite->contentSize(), (Size{10, 10}));
    EXPECT_TRUE(near(pixelAt(60, 60), kGreen));

    // Each of these can be detected while the sprite is being created, so the call returns null
    // instead of a sprite that never fills.
    struct Case {
        const char* what;
        std::string file, archive, password;
    } failing[] = {
        {"wrong password", "image/face.png", archive, "not-the-password"},
        {"no password", "image/face.png", archive, ""},
        {"missing entry", "image/none.png", archive, kPassword},
        {"missing archive", "image/face.png", dir_.file("none.zip"), kPassword},
        {"archive not a zip", "image/face.png", png("plain.png", kRed), kPassword},
        {"no file, no archive", dir_.file("none.png"), "", ""},
    };
    for (const auto& c : failing) {
        ::testing::internal::CaptureStderr();
        auto none = native::CreateSpriteAsync(*director_, c.file, c.archive, c.password);
        std::string printed = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(none, nullptr) << c.what;
        // The message must name the requested file so the failure can be traced, but must not give
        // away the archive's password or the one that was tried.
        EXPECT_NE(printed.find(c.file), std::string::npos) << c.what << ": " << printed;
        EXPECT_EQ(printed.find(kPassword), std::string::npos) << c.what << ": the password was printed";
        // Searching for an empty string succeeds at position 0, so the case without a password
        // would fail this check by itself.
        if (!c.password.empty()) {
            EXPECT_EQ(printed.find(c.password), std::string::npos) << c.what;
        }
    }

    // An entry that opens but is no picture: the sprite exists and stays empty.
    ::testing::internal::CaptureStderr();
    auto bad = native::CreateSpriteAsync(*director_, "image/bad.png", archive, kPassword);
    ASSERT_NE(bad, nullptr);
    // The capture stays on until the load has ended, because the decoding error is reported during
    // the load and not by the call that made the sprite.
    ASSERT_TRUE(loadFinished(*bad));
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bad->empty());
    EXPECT_NE(printed.find("image/bad.png"), std::string::npos) << printed;
    EXPECT_EQ(printed.find(kPassword), std::string::npos);
}

TEST_F(SpriteLoadingTest, AFileOnDiskWinsOverTheArchive) {
    if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) GTEST_SKIP() << "libzip built without AES";
    auto onDisk = png("face.png", kRed);
    auto archive = dir_.file("res.zip");
    // The entry is named with the full path of the file on disk, so the same name can be found in
    // both places. Red then means the file was used and green the archive.
    ASSERT_TRUE(nativetest::writeZip(archive, {{onDisk, encodePng(gfxtest::solid(10, 10, kGreen))}}, kPassword));
    auto sprite = native::CreateSpriteAsync(*director_, onDisk, archive, kPassword);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(60, 60);
    scene_->addChild(sprite);
    ASSERT_TRUE(loadFinished(*sprite));
    EXPECT_TRUE(near(pixelAt(60, 60), kRed));
}

TEST_F(SpriteLoadingTest, ADamagedFileGivesASpriteThatStaysEmpty) {
    // 40 bytes keep the PNG signature (8) and the whole IHDR chunk (25) but break off 7 bytes into
    // the next chunk. The file still looks like a PNG at its start and fails only when it is
    // decoded.
    auto path = dir_.write("cut.png", bytesOf(encodePng(gfxtest::solid(16, 8, kRed))).substr(0, 40));
    ::testing::internal::CaptureStderr();
    auto sprite = native::CreateSpriteAsync(*director_, path, "", "");
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(loadFinished(*sprite));
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(sprite->empty());
    EXPECT_NE(printed.find("cut.png"), std::string::npos) << printed;
}

TEST_F(SpriteLoadingTest, TraditionalPkwareEntryLoadsOnlyWithTheRightPassword) {
    // This test needs no AES check, since the archive is written without libzip.
    auto archive = dir_.file("old.zip");
    ASSERT_TRUE(nativetest::writePkwareZip(archive, "image/old.png", encodePng(gfxtest::solid(12, 6, kRed)), kPassword));
    auto sprite = native::CreateSpriteAsync(*director_, "image/old.png", archive, kPassword);
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(60, 60);
    scene_->addChild(sprite);
    ASSERT_TRUE(loadFinished(*sprite));
    EXPECT_EQ(sprite->contentSize(), (Size{12, 6}));
    EXPECT_TRUE(near(pixelAt(60, 60), kRed));

    // The header check catches most wrong passwords at once; about one in 256 passes it and is caught
    // by the entry's CRC once read: that sprite exists but never shows a picture.
    std::string caught, slipped, error;
    // Stops as soon as both kinds are found. With about one candidate in 256 slipping through,
    // 5000 tries are ample, and the fixed encryption header keeps the outcome the same from run to
    // run.
    for (int i = 0; i < 5000 && (caught.empty() || slipped.empty()); ++i) {
        // The candidate goes into slipped if the entry opens with it and into caught if not, so
        // each ends up holding the latest password of its kind.
        std::string candidate = "wrong" + std::to_string(i);
        (native::zipEntryOpens(archive, "image/old.png", candidate, error) ? slipped : caught) = candidate;
    }
    ASSERT_FALSE(caught.empty());
    ASSERT_FALSE(slipped.empty());
    // The check byte gives this one away before anything is loaded, so no sprite is made.
    EXPECT_EQ(native::CreateSpriteAsync(*director_, "image/old.png", archive, caught), nullptr);

    ::testing::internal::CaptureStderr();
    auto unlucky = native::CreateSpriteAsync(*director_, "image/old.png", archive, slipped);
    // The check byte matched by chance, so creation cannot tell the password is wrong. The garbled
    // content is noticed once the whole entry has been read.
    ASSERT_NE(unlucky, nullptr);
    ASSERT_TRUE(loadFinished(*unlucky));
    std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(unlucky->empty());
    EXPECT_NE(printed.find("CRC"), std::string::npos) << printed;
    // The rejected password must stay out of the output too, since it may differ from the real one
    // by a single typing slip.
    EXPECT_EQ(printed.find(slipped), std::string::npos) << "the password was printed";
}
