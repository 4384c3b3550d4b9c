// Pictures from files, bytes and the background loader; damaged files give an empty sprite and a message.
#include "GfxFixture.h"
#include "TempFolder.h"

#include <SDL.h>

#include <string>

#include "engine/gfx/Texture.h"
#include "engine/gfx/TextureCache.h"
#include "engine/scene/Sprite.h"

using namespace engine;
using namespace gfxtest;
using testing_support::TempFolder;
using testing_support::writeText;

namespace {

// Squares of 4 x 4 pixels, with red and green as opposites: at (5, 2) the sum is 1 + 0, odd, so
// the pixel is {255, 0, 64, 255}; at (0, 0) it is {0, 255, 64, 255}.
Image checker() {
    return paint(16, 8, [](int x, int y) {
        uint8_t v = ((x / 4 + y / 4) % 2) ? 255 : 0;
        return Color4B{v, static_cast<uint8_t>(255 - v), 64, 255};
    });
}

// Copies by iterator range, so zero bytes inside a PNG do not end the string early.
std::string asText(const std::vector<uint8_t>& b) { return {b.begin(), b.end()}; }

// Runs frames until the loader has handed everything over.
void finishLoading(Director& d) {
    // The count bounds the wait: with a loader that never goes idle, the loop ends after 500
    // frames and the caller's checks decide, instead of the test hanging.
    for (int i = 0; i < 500 && d.imageLoader().busy(); ++i) {
        d.frame();
        SDL_Delay(1);
    }
    d.frame();
}

}  // namespace

TEST_F(GfxTest, DamagedPicturesGiveAnEmptySpriteAndAMessage) {
    auto png = encodePng(checker());
    auto jpg = encodeJpeg(checker(), 90);
    // The cuts below keep as few as 8, 20 and 30 bytes, and flip starts at byte 40 of the PNG. On
    // shorter data resize would pad with zeros and flip would change nothing.
    ASSERT_GT(png.size(), 40u);
    ASSERT_GT(jpg.size(), 40u);
    auto cut = [](std::vector<uint8_t> b, size_t keep) { b.resize(keep); return b; };
    // XOR with a non-zero value changes each byte it touches, here one in seven. The vector comes
    // in by value, so png stays whole.
    auto flip = [](std::vector<uint8_t> b, size_t from) {
        for (size_t i = from; i < b.size(); i += 7) b[i] ^= 0x5a;
        return b;
    };
    // The frame header's height and width (after the marker, length and precision) set to 60000.
    auto huge = [](std::vector<uint8_t> b) {
        // Walks the JPEG segments from just after the two-byte start marker. A segment's
        // big-endian length counts its own two bytes but not the marker's, hence 2 plus length: a
        // length of 16 moves i from 2 to 20. The bound keeps the last byte written, b[i + 8],
        // inside the vector.
        for (size_t i = 2; i + 8 < b.size(); i += 2 + (b[i + 2] << 8 | b[i + 3]))
            if (b[i + 1] == 0xc0) {
                // 0xea60 is 234 * 256 + 96 = 60000, high byte first; the height sits at i + 5 and
                // the width at i + 7.
                for (size_t k : {i + 5, i + 7}) b[k] = 0xea, b[k + 1] = 0x60;
                break;
            }
        return b;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"empty", {}},
        {"not a picture", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png signature only", cut(png, 8)},
        {"png cut in half", cut(png, png.size() / 2)},
        {"png without its last bytes", cut(png, png.size() - 4)},
        {"png with damaged data", flip(png, 40)},
        {"jpeg header only", cut(jpg, 20)},
        {"jpeg cut in half", cut(jpg, jpg.size() / 2)},
        {"jpeg with damaged data", flip(jpg, 2)},
        {"jpeg claiming 60000 x 60000", huge(jpg)},
    };
    for (const Case& c : cases) {
        // Captured anew for each case, so a message from one case cannot satisfy the next.
        testing::internal::CaptureStderr();
        auto s = Sprite::createFromBytes(c.bytes, c.name);
        std::string msg = testing::internal::GetCapturedStderr();
        EXPECT_TRUE(s->empty()) << c.name;
        EXPECT_NE(msg.find(std::string("picture ") + c.name + " cannot be loaded"), std::string::npos) << msg;
        EXPECT_EQ(s->contentSize(), (Size{0, 0})) << c.name;
    }
    std::string error;
    EXPECT_FALSE(decodeImage(huge(jpg), error));
    EXPECT_EQ(error, "the picture is too large (60000 x 60000)");
    // The whole files load.
    EXPECT_FALSE(Sprite::createFromBytes(png, "png")->empty());
    EXPECT_FALSE(Sprite::createFromBytes(jpg, "jpeg")->empty());
    // An empty sprite in the scene draws nothing and breaks nothing.
    auto broken = Sprite::createFromBytes(cut(png, 30), "broken");
    broken->setPosition(50, 50);
    scene_->addChild(broken);
    EXPECT_TRUE(near(pixelAt(50, 50), {0, 0, 0, 255}));
}

TEST_F(GfxTest, FileSpritesShareTheCachedTexture) {
    TempFolder dir;
    std::string path = writeText(dir.path("c.png"), asText(encodePng(checker())));
    TextureCache& cache = director_->textures();
    auto a = Sprite::createFromFile(cache, path);
    auto b = Sprite::createFromFile(cache, path);
    ASSERT_FALSE(a->empty());
    EXPECT_EQ(a->texture(), b->texture());
    EXPECT_EQ(a->contentSize(), (Size{16, 8}));
    EXPECT_TRUE(cache.find(path));
    cache.removeUnused();
    EXPECT_TRUE(cache.find(path));  // still shown
    // Both sprites must let go, since either one alone keeps the texture in use.
    a.reset();
    b.reset();
    cache.removeUnused();
    EXPECT_FALSE(cache.find(path));
    auto c = Sprite::createFromFile(cache, path);
    // Unlike removeUnused, remove drops the entry even while a sprite holds the texture.
    cache.remove(path);
    EXPECT_FALSE(cache.find(path));
    EXPECT_FALSE(c->empty());  // the sprite keeps its texture

    testing::internal::CaptureStderr();
    auto missing = Sprite::createFromFile(cache, dir.path("nothing.png"));
    std::string msg = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(missing->empty());
    EXPECT_NE(msg.find("nothing.png"), std::string::npos);
}

TEST_F(GfxTest, BackgroundSpriteExistsAtOnceAndTakesItsTextureLater) {
    TempFolder dir;
    std::string path = writeText(dir.path("async.png"), asText(encodePng(solid(30, 20, {0, 255, 0, 255}))));
    auto& d = *director_;
    auto sized = Sprite::createAsync(d.textures(), d.imageLoader(), path, Size{60, 40});
    auto unsized = Sprite::createAsync(d.textures(), d.imageLoader(), path);
    EXPECT_EQ(sized->contentSize(), (Size{60, 40}));  // before the texture has come
    EXPECT_TRUE(sized->empty());
    EXPECT_TRUE(sized->isLoading());
    sized->setPosition(100, 100);
    scene_->addChild(sized);
    finishLoading(d);
    EXPECT_FALSE(sized->isLoading());
    ASSERT_FALSE(sized->empty());
    EXPECT_EQ(sized->contentSize(), (Size{60, 40}));  // the preset stays
    EXPECT_EQ(unsized->contentSize(), (Size{30, 20}));
    // Around (100, 100) the preset box covers x 70 to 130 and y 80 to 120; at its own 30 x 20 the
    // picture would reach only x 85 to 115 and y 90 to 110, missing both points.
    EXPECT_TRUE(near(pixelAt(72, 82), {0, 255, 0, 255}));  // stretched over the preset box
    EXPECT_TRUE(near(readBack(128, 118), {0, 255, 0, 255}));
    d.textures().remove(path);

    // A source that fails, and bytes that are not a picture: the sprite stays empty, a message says why.
    testing::internal::CaptureStderr();
    auto none = Sprite::createAsync(d.imageLoader(), "from the archive", [] { return std::nullopt; });
    auto junk = Sprite::createAsync(d.imageLoader(), "junk", [] { return std::vector<uint8_t>{1, 2, 3}; });
    finishLoading(d);
    std::string msg = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(none->empty());
    EXPECT_TRUE(junk->empty());
    EXPECT_FALSE(junk->isLoading());
    EXPECT_NE(msg.find("from the archive"), std::string::npos) << msg;
    EXPECT_NE(msg.find("junk"), std::string::npos) << msg;

    // A sprite dropped before its picture arrives is simply gone.
    std::weak_ptr<Sprite> gone = Sprite::createAsync(d.imageLoader(), "dropped", [path] { return readFileBytes(path); });
    // The returned pointer was a temporary and died with the statement above, so the test holds no
    // owner for the sprite while the load finishes.
    finishLoading(d);
    EXPECT_TRUE(gone.expired());
}

TEST_F(GfxTest, AFileAskedForAgainWhileOnItsWayIsDecodedOnce) {
    TempFolder dir;
    std::string path = writeText(dir.path("twice.png"), asText(encodePng(solid(8, 4, {0, 0, 255, 255}))));
    auto& d = *director_;
    std::vector<std::shared_ptr<Texture>> got;
    // All three requests go out before a frame runs. The callbacks write to got by reference, so
    // loading must finish before it leaves scope.
    for (int i = 0; i < 3; ++i) d.imageLoader().loadFile(path, [&got](std::shared_ptr<Texture> t) { got.push_back(std::move(t)); });
    finishLoading(d);
    ASSERT_EQ(got.size(), 3u);
    // Three null results would also compare equal, so this check comes first.
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(got[1], got[0]);
    EXPECT_EQ(got[2], got[0]);
    // Once it has arrived, a new request decodes the file again.
    d.imageLoader().loadFile(path, [&got](std::shared_ptr<Texture> t) { got.push_back(std::move(t)); });
    finishLoading(d);
    ASSERT_EQ(got.size(), 4u);
    ASSERT_NE(got[3], nullptr);
    // got[0] still owns the first texture, so its address cannot have been reused and a different
    // pointer means a new object.
    EXPECT_NE(got[3], got[0]);
}
