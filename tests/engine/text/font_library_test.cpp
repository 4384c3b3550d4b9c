/*
 * Checks that a font request ends at a usable font, whether it comes as a path, a file name or a
 * system name, and that damaged or absent files end at the default font. The fixture writes byte
 * vectors into its temporary folder and reads installed fonts back as bytes, so that most damaged
 * files start from a real one. Those files then go through layout and the glyph atlas as well,
 * because a face that opens can still hold broken outlines.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "TextFixture.h"
#include <ft2build.h>
#include FT_FREETYPE_H

#include "engine/text/FontLibrary.h"
#include "engine/text/GlyphAtlas.h"
#include "engine/text/TextLayout.h"
#include "TempFolder.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class FontFiles : public ::testing::Test {
protected:
    // Building the string from both iterators keeps zero bytes, which font data is full of; a C
    // string would stop at the first one.
    std::string write(const std::string& name, const std::vector<unsigned char>& bytes) {
        return testing_support::writeText(folder_.path(name), std::string(bytes.begin(), bytes.end()));
    }

    static std::vector<unsigned char> read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    testing_support::TempFolder folder_;
};

TEST_F(FontFiles, LoadsByPathAndBySystemName) {
    FontLibrary fonts;
    ASSERT_EQ(fonts.defaultFont()->path(), test::nanum("NanumGothic.ttf"));
    EXPECT_EQ(fonts.font(test::nanum("NanumMyeongjo.ttf"))->path(), test::nanum("NanumMyeongjo.ttf"));
    EXPECT_EQ(fonts.font("NanumMyeongjo")->path(), test::nanum("NanumMyeongjo.ttf"));
    EXPECT_EQ(fonts.font("NanumBarunGothic.ttf")->path(), test::nanum("NanumBarunGothic.ttf"));
    // The same file is loaded once, whatever name reaches it.
    EXPECT_EQ(fonts.font("NanumMyeongjo"), fonts.font(test::nanum("NanumMyeongjo.ttf")));

    // A system name that is no file still gives an installed font that has Korean.
    Font* arial = fonts.font("Arial");
    ASSERT_NE(arial, nullptr);
    EXPECT_TRUE(fs::is_regular_file(arial->path()));
    // The reference carries its font beside the index, since the letter may come from another
    // font. Index 0 is the missing glyph, so a nonzero index proves that a real letter was found.
    const GlyphRef ga = arial->glyphFor(U'가');
    EXPECT_NE(ga.index, 0u);
    EXPECT_TRUE(fonts.usable("Arial"));
}

TEST_F(FontFiles, BadFontsFallBackToTheDefault) {
    const std::vector<unsigned char> good = read(test::nanum("NanumGothic.ttf"));
    // The scrambling below writes up to byte 4096, so a shorter file must stop the test here.
    ASSERT_GT(good.size(), 4096u);
    // The fixed seed gives the same damage on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<unsigned char> noise(5000);
    for (auto& b : noise) b = static_cast<unsigned char>(random());
    std::vector<unsigned char> header = good;
    // The sfnt header is 12 bytes long. It announces tables, but the table directory that should
    // follow is gone.
    header.resize(12);
    std::vector<unsigned char> truncated = good;
    truncated.resize(good.size() / 3);
    std::vector<unsigned char> scrambled = good;
    // Starting at byte 12 keeps the header, so the file still looks like a font until its table
    // directory is read.
    for (std::size_t i = 12; i < 4096; ++i) scrambled[i] = static_cast<unsigned char>(random());
    // Directory intact, outlines destroyed: the face opens and its glyphs are garbage.
    std::vector<unsigned char> badGlyphs = good;
    // Replaces one byte in three from the first quarter of the file to its end, and leaves the
    // start as it was.
    for (std::size_t i = good.size() / 4; i < good.size(); i += 3) badGlyphs[i] = static_cast<unsigned char>(random());

    // Either accepts both outcomes, since whether a face with ruined outlines opens is up to
    // FreeType; the test then just asks that the outcomes agree.
    enum Verdict { Refused, Either };
    const struct {
        const char* name;
        std::vector<unsigned char> bytes;
        Verdict verdict;
    } corpus[] = {
        {"empty.ttf", {}, Refused},
        {"header.ttf", header, Refused},
        {"truncated.ttf", truncated, Refused},
        {"noise.ttf", noise, Refused},
        {"scrambled_tables.ttf", scrambled, Refused},
        {"bad_glyphs.ttf", badGlyphs, Either},
    };
    FontLibrary fonts;
    GlyphAtlas atlas(256);
    FT_Library freetype = nullptr;
    // Font::fromBytes takes the FreeType handle from its caller, so the test opens one of its own
    // and closes it after the last call that uses it.
    ASSERT_EQ(FT_Init_FreeType(&freetype), 0);
    for (const auto& bad : corpus) {
        const std::string path = write(bad.name, bad.bytes);
        Font* font = fonts.font(path);
        ASSERT_NE(font, nullptr) << bad.name;
        if (bad.verdict == Refused) {
            // Comparing pointers shows that the default font object itself is handed out, not a
            // second copy of it.
            EXPECT_EQ(font, fonts.defaultFont()) << bad.name;
        } else if (font != fonts.defaultFont()) {
            EXPECT_EQ(font->path(), path);
        }
        // Bytes in memory get the same verdict as the file.
        std::string error;
        const bool fromMemory = Font::fromBytes(freetype, bad.bytes, bad.name, error) != nullptr;
        EXPECT_EQ(fromMemory, font != fonts.defaultFont()) << bad.name << ": " << error;
        if (!fromMemory) {
            EXPECT_FALSE(error.empty());
        }

        // Whatever FreeType made of it, laying out and rasterising Korean must not crash.
        const TextLayout layout = layoutText(*font, "가나다 abc", {.size = 20});
        // Three Korean letters, one space and three Latin letters make 7 glyphs. The space counts,
        // and no letter is dropped even when the font has no good outline for it.
        EXPECT_EQ(layout.glyphs.size(), 7u) << bad.name;
        for (const PlacedGlyph& g : layout.glyphs) {
            for (GlyphStyle style : {GlyphStyle{}, GlyphStyle{GlyphEffect::Outline, 2}, GlyphStyle{GlyphEffect::Glow, 3}}) {
                // The result is ignored on purpose: a broken outline may give no glyph, and the
                // test is about getting through the plain, outline and glow paths.
                atlas.glyph(g.glyph, 20, style);
            }
        }
    }
    std::string error;
    // The undamaged bytes must load by the same route, or the refusals above would prove nothing.
    EXPECT_NE(Font::fromBytes(freetype, good, "good", error), nullptr) << error;
    FT_Done_FreeType(freetype);
    EXPECT_EQ(fonts.font(folder_.path("missing.ttf")), fonts.defaultFont());
    EXPECT_EQ(fonts.font("missing.ttf"), fonts.defaultFont());
    EXPECT_FALSE(fonts.usable(folder_.path("missing.ttf")));
    // This file exists but is empty, so being present on disk is not enough to count as usable.
    EXPECT_FALSE(fonts.usable(write("empty3.ttf", {})));
}

TEST_F(FontFiles, LettersMissingFromAFontComeFromTheDefault) {
    FontLibrary fonts;
    Font* latin = fonts.font("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    // An absent path gives the default font, as the test above shows, so this comparison tells
    // whether the font is installed.
    if (latin == fonts.defaultFont()) GTEST_SKIP() << "DejaVu Sans is not installed";
    EXPECT_EQ(latin->glyphFor(U'A').font, latin);
    const GlyphRef ga = latin->glyphFor(U'가');
    // The reference names the default font as the source, so whoever draws the letter must use the
    // font in the reference and not the one that was asked.
    EXPECT_EQ(ga.font, fonts.defaultFont());
    EXPECT_NE(ga.index, 0u);
}

}  // namespace
}  // namespace engine
