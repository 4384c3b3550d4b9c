#include <gtest/gtest.h>

#include "vm/module/Manifest.h"

using namespace vm;

TEST(Manifest, FileManifestLooksUpKeysAndRefusesBadShapes) {
    auto ok = FileManifest::parse(R"({"image/bg/img2.jpg": "image/QkdfaW1n.jpg", "scene/메인.hbx": "scene/hbx_uN7Azg__.hbc"})");
    ASSERT_TRUE(std::holds_alternative<FileManifest>(ok));
    const auto& m = std::get<FileManifest>(ok);
    EXPECT_EQ(m.lookup("scene/메인.hbx"), "scene/hbx_uN7Azg__.hbc");
    EXPECT_EQ(m.lookup("image/missing.png"), std::nullopt);
    for (const char* bad : {"[]", "3", "{\"a\": 1}", "not json"})
        EXPECT_TRUE(std::holds_alternative<std::string>(FileManifest::parse(bad))) << bad;
}

TEST(Manifest, ImageManifestNeedsWholeSizes) {
    auto ok = ImageManifest::parse(R"({"image/textbox/textbox7.png": {"w": 1274, "h": 281}})");
    ASSERT_TRUE(std::holds_alternative<ImageManifest>(ok));
    auto s = std::get<ImageManifest>(ok).lookup("image/textbox/textbox7.png");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->w, 1274);
    EXPECT_EQ(s->h, 281);
    EXPECT_FALSE(std::get<ImageManifest>(ok).lookup("image/other.png"));
    for (const char* bad : {R"({"a": {"w": 1}})", R"({"a": {"w": 1.5, "h": 2}})", R"({"a": [1, 2]})"})
        EXPECT_TRUE(std::holds_alternative<std::string>(ImageManifest::parse(bad))) << bad;
}

TEST(Manifest, SourceLinesMapToStartIndices) {
    const std::string text = "  set a = 1 #lc:1 | ln:3\n  set b = 2 #lc:2 | ln:123\n  set c = 3 #lc:7 | ln:12\n"
                             "  text \"x\" #lc: | ln:40\n  set d = 4 #lc:9 | ln:12\n  set e = 5 #lc:11 | ln:1200\n";
    struct Case {
        int line, start;
    };
    const Case cases[] = {
        {3, 1},
        {12, 7},     // the whole number: the marker for 123 comes first in the file but is not line 12
        {5, 7},      // no marker at 5..11; line 12's first marker
        {100, 2},    // nothing at 100..122; line 123
        {124, 11},   // the next marked line is 1200, within 10000
        {40, 1},     // a marker without digits after "lc:" starts at 1
        {1201, 0},   // nothing within the next 10000 lines
        {-3, 1},     // below 1: the first instruction
        {0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(startIndexForLine(text, c.line), c.start) << c.line;
}
