// Inputs the picture-decoding fuzz target found to hang, exhaust memory or slip past the size
// limit; each must now be refused with a reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/image/Image.h"

TEST(DecoderFindings, EveryFoundInputIsRefused) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(KOVA_SOURCE_DIR) / "fuzz/findings/image";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".md") continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string error;
        EXPECT_FALSE(engine::decodeImage(bytes, error)) << entry.path().filename();
        EXPECT_FALSE(error.empty()) << entry.path().filename();
        ++seen;
    }
    EXPECT_GE(seen, 5);
}

TEST(DecoderFindings, AWholePngWithABadChunkCrcIsRefused) {
    engine::Image img;
    img.width = img.height = 2;
    img.pixels.assign(16, 200);
    std::vector<uint8_t> png = engine::encodePng(img);
    std::string error;
    ASSERT_TRUE(engine::decodeImage(png, error)) << error;
    png[png.size() - 20] ^= 0x55;  // inside the last data chunk's bytes or CRC
    EXPECT_FALSE(engine::decodeImage(png, error));
    EXPECT_NE(error.find("damaged"), std::string::npos) << error;
}
