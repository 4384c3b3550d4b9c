// The level-chosen PNG encoder: every picture decodes back to its own pixels (alpha kept, or left
// out when opaque), the bands compressed side by side make one strict zlib stream, the level asked
// for is the one used, and a file that cannot be written says why.
#include <gtest/gtest.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TempFolder.h"
#include "engine/image/Image.h"
#include "engine/image/PngWriter.h"

namespace {

// Each channel follows its own formula, so swapped channels or shifted rows show up in a
// comparison. The casts wrap at 256. Without opaque, alpha at (0,0) is 0, so even a one-pixel
// picture really has transparency.
engine::Image pattern(int w, int h, bool opaque) {
    engine::Image img{w, h, {}};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.pixels.insert(img.pixels.end(), {static_cast<uint8_t>(x * 7 + y), static_cast<uint8_t>(y * 13),
                                                 static_cast<uint8_t>((x ^ y) * 5),
                                                 static_cast<uint8_t>(opaque ? 255 : (x * 31 + y * 3) % 256)});
    return img;
}

// One picture to encode. The opaque flag chooses the pattern's alpha and also the colour type
// expected in the file.
struct Case {
    const char* name;
    int w, h;
    bool opaque;
    int level;
};

TEST(PngWriter, PicturesDecodeToTheirOwnPixels) {
    const Case cases[] = {
        {"opaque, fastest", 37, 19, true, engine::kPngFastest},
        {"with alpha, fastest", 37, 19, false, engine::kPngFastest},
        {"one pixel", 1, 1, false, engine::kPngFastest},
        {"opaque, smallest", 64, 3, true, 9},
        {"stored", 5, 40, false, 0},
        {"bands side by side, opaque", 1280, 720, true, engine::kPngFastest},
        {"bands side by side, with alpha", 301, 257, false, 6},
        {"bands side by side, stored", 40, 200, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const engine::Image img = pattern(c.w, c.h, c.opaque);
        const std::vector<uint8_t> bytes = engine::encodePngAtLevel(img, c.level);
        // The check for an empty result has to come first, since the next line indexes into the
        // bytes.
        ASSERT_FALSE(bytes.empty());
        // Byte 25 is the colour type in the header chunk: 8 bytes of signature, 4 of length, 4 of
        // type, 4 of width, 4 of height and 1 of bit depth come before it. Type 2 is RGB and type
        // 6 is RGBA.
        EXPECT_EQ(bytes[25], c.opaque ? 2 : 6) << "colour type: RGB when opaque";
        std::string error;
        auto back = engine::decodeImage(bytes, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(back->width, c.w);
        EXPECT_EQ(back->height, c.h);
        // An opaque file holds no alpha, so this also requires the decoder to fill in 255 for
        // every pixel.
        EXPECT_EQ(back->pixels, img.pixels);
    }
}

// PNG numbers are big-endian. Each byte is widened before its shift, because a byte promoted to
// int could overflow when shifted by 24. The caller makes sure that at + 3 is inside the vector.
uint32_t get32(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t{bytes[at]} << 24 | uint32_t{bytes[at + 1]} << 16 | uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// Seven joins a picture at every level; over the table every band's end falls on each bit of a byte.
TEST(PngWriter, BandsJoinIntoOneStrictZlibStream) {
    for (int level : {0, 1, 6, 12})
        for (int w : {1, 37, 301, 640})
            for (int h : {512, 577, 720}) {
                SCOPED_TRACE(testing::Message() << w << " x " << h << " at level " << level);
                // Heights 512 and 577 differ in parity, so each width is tried both with and
                // without alpha: 1 x 577 is opaque, 1 x 512 is not.
                const bool opaque = (w + h) % 2 == 0;
                const std::vector<uint8_t> bytes = engine::encodePngAtLevel(pattern(w, h, opaque), level);
                // The signature takes 8 bytes and the whole header chunk 25, so the next chunk has
                // its length at 33, its type at 37 and its data from 41.
                ASSERT_GT(bytes.size(), 41u);
                ASSERT_EQ(std::string(bytes.begin() + 37, bytes.begin() + 41), "IDAT");
                const size_t idat = get32(bytes, 33);
                // After the data come its 4-byte CRC and the 12 bytes of an empty IEND chunk.
                // Equality leaves no room for a second IDAT or any other chunk.
                ASSERT_EQ(41 + idat + 4 + 12, bytes.size()) << "one IDAT, then IEND";
                // Each row is one filter byte plus 3 or 4 bytes a pixel: 37 x 577 opaque gives 577
                // * 112 = 64624. The spare byte at the end lets a stream that is too long show
                // itself in rowsLength.
                std::vector<uint8_t> rows(static_cast<size_t>(h) * (w * (opaque ? 3 : 4) + 1) + 1);
                uLongf rowsLength = rows.size();
                uLong used = idat;
                // On return, used holds the input consumed. Z_OK needs the stream to reach its
                // proper end with a matching checksum, so a wrongly combined checksum of the bands
                // fails here.
                ASSERT_EQ(uncompress2(rows.data(), &rowsLength, bytes.data() + 41, &used), Z_OK);
                EXPECT_EQ(used, idat) << "nothing after the stream";
                EXPECT_EQ(rowsLength, rows.size() - 1);
            }
}

TEST(PngWriter, LevelZeroStoresAndTheFastestLevelCompresses) {
    const engine::Image img = pattern(256, 256, true);
    EXPECT_GT(engine::encodePngAtLevel(img, 0).size(), engine::encodePngAtLevel(img, engine::kPngFastest).size());
}

TEST(PngWriter, SavedFileIsWholeOrAReasonIsGiven) {
    testing_support::TempFolder folder;
    const engine::Image img = pattern(20, 10, false);
    std::string error;
    ASSERT_TRUE(engine::savePngAtLevel(img, folder.path("a.png"), engine::kPngFastest, error)) << error;
    auto back = engine::loadImageFile(folder.path("a.png"), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->pixels, img.pixels);

    // Missing parent folders are not created; the save fails with a reason instead.
    EXPECT_FALSE(engine::savePngAtLevel(img, folder.path("no/such/folder/a.png"), engine::kPngFastest, error));
    EXPECT_FALSE(error.empty());
    // An image that is refused must not leave an empty file behind either.
    EXPECT_FALSE(engine::savePngAtLevel(engine::Image{}, folder.path("b.png"), engine::kPngFastest, error));
    EXPECT_FALSE(std::filesystem::exists(folder.path("b.png")));
}

// The disk fills up in the middle of the picture: failure, the old file as it was, nothing left over.
TEST(PngWriter, AWriteThatRunsOutOfRoomKeepsTheOldFile) {
    testing_support::TempFolder folder;
    const std::string path = testing_support::writeText(folder.path("a.png"), "the old picture");
    std::string error;
    {
        // The limit belongs to this block alone, so the checks below run after its scope has
        // ended.
        testing_support::FileSizeLimit full(1024);
        // The raw picture is 300 * 200 * 4 = 240000 bytes, against a limit of 1024.
        EXPECT_FALSE(engine::savePngAtLevel(pattern(300, 200, false), path, engine::kPngFastest, error));
    }
    EXPECT_NE(error.find("a.png"), std::string::npos) << error;
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "the old picture");
    // Listing the whole folder catches a leftover under any name, not just the target's.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"a.png"});
}

}  // namespace
