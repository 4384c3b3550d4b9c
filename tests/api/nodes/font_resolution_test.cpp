// Which font file labels and text fields get: the label order, the TrueType test, refused paths.
#include <algorithm>

#include "TextNodeFixture.h"

namespace {

using apitest::nanum;
using apitest::TextNodeTest;
using testing_support::LogCapture;

class FontResolution : public TextNodeTest {};

TEST_F(FontResolution, LabelFontsInTheirOrder) {
    package("NanumGothic.ttf", "fonts/plain.ttf");
    package("NanumGothic.ttf", "MyFont.fnt");
    package("NanumGothic.ttf", "pkg/myfont.ttf");
    package("NanumGothic.ttf", "pkg/withttf.ttf");
    package("NanumGothic.ttf", "pkg/other.ttf");
    api().FILES.set("font/MyFont", "pkg/myfont.ttf");
    api().FILES.set("font/WithTtf.ttf", "pkg/withttf.ttf");
    api().FILES.set("font/Both", "pkg/other.ttf");
    api().FILES.set("font/Both.ttf", "pkg/withttf.ttf");
    api().FILES.set("font/fonts/plain.ttf", "pkg/other.ttf");
    struct Case {
        const char* font;
        const char* file;
    } cases[] = {
        {"MyFont", "MyFont.fnt"},                  // a .fnt file comes before the manifest
        {"Both", "pkg/other.ttf"},                 // "font/" + name before "font/" + name + ".ttf"
        {"WithTtf", "pkg/withttf.ttf"},            // only the ".ttf" key
        {"fonts/plain.ttf", "pkg/other.ttf"},      // the manifest before the file of that name
        {"pkg/other.ttf", "pkg/other.ttf"},        // an existing file is itself
        {"NanumMyeongjo", "NanumBarunGothic.ttf"}, // installed fonts are not files of the game
        {"Arial", "NanumBarunGothic.ttf"},
        {"", "NanumBarunGothic.ttf"},
    };
    for (const Case& c : cases) EXPECT_EQ(kova::labelFontFile(api(), c.font), c.file) << c.font;
}

TEST_F(FontResolution, TtfTestTakesTheFileOfTheSearchPathsBeforeTheManifest) {
    package("NanumGothic.ttf", "Game.ttf");
    package("NanumMyeongjo.ttf", "pkg/game.ttf");
    api().FILES.set("font/Game.ttf", "pkg/game.ttf");
    api().FILES.set("font/Game", "pkg/game.ttf");
    LogCapture log;
    EXPECT_EQ(kova::ttfTest(api(), "Game"), "Game.ttf");
    EXPECT_FALSE(log.contains("error on ttfTest()"));
}

TEST_F(FontResolution, TtfTestGoesDownItsCandidatesAndPrintsEachFailure) {
    package("NanumGothic.ttf", "pkg/good.ttf");
    root_.write("pkg/garbage.ttf", "not a font at all");
    // Names ending in ".ttf": neither name + ".ttf" nor the name is a file, so the manifest decides.
    // Manifest entries are key suffixes after "font/" + name.
    struct Case {
        std::string name;
        std::vector<std::pair<std::string, std::string>> manifest;
        std::string result;
        long failures;
    } cases[] = {
        {"a.ttf", {{".TTF", "pkg/good.ttf"}, {".ttf", "pkg/garbage.ttf"}}, "pkg/good.ttf", 2},
        {"b.ttf", {{".ttf", "pkg/good.ttf"}, {"", "pkg/garbage.ttf"}}, "pkg/good.ttf", 2},
        {"c.ttf", {{".ttf", "pkg/garbage.ttf"}, {"", "pkg/good.ttf"}}, "pkg/good.ttf", 3},
        {"d.ttf", {{"", "pkg/garbage.ttf"}}, "Arial", 3},
        {"e.ttf", {}, "Arial", 2},
    };
    for (const Case& c : cases) {
        for (const auto& [suffix, file] : c.manifest) api().FILES.set("font/" + c.name + suffix, file);
        LogCapture log;
        EXPECT_EQ(kova::ttfTest(api(), c.name), c.result) << c.name;
        EXPECT_EQ(std::count(log.lines().begin(), log.lines().end(), "error on ttfTest()"), c.failures) << c.name;
    }
}

TEST_F(FontResolution, InstalledFontNamesPassTheTtfTest) {
    EXPECT_EQ(kova::ttfTest(api(), "NanumMyeongjo"), "NanumMyeongjo.ttf");
    EXPECT_EQ(kova::engineFontPath(api(), "NanumMyeongjo.ttf"), "NanumMyeongjo.ttf");
    EXPECT_TRUE(fonts().usable(kova::engineFontPath(api(), "NanumMyeongjo.ttf")));
}

TEST_F(FontResolution, PathsLeavingTheGameAreRefusedBeforeAnyFileIsAsked) {
    const std::string outside = nanum("NanumMyeongjo.ttf");
    for (const std::string& font : {outside, std::string("../NanumMyeongjo"), std::string("fonts/../../x"), std::string("..")}) {
        const std::size_t probes = api().exists().probes();
        LogCapture log;
        EXPECT_EQ(kova::labelFontFile(api(), font), "NanumBarunGothic.ttf") << font;
        EXPECT_EQ(kova::ttfTest(api(), font), "Arial") << font;
        EXPECT_EQ(api().exists().probes(), probes) << font;
        EXPECT_TRUE(log.contains("refused")) << font;
        EXPECT_FALSE(log.contains("error on ttfTest()")) << font;
    }
    // ".." inside a name is no component of its own.
    package("NanumGothic.ttf", "a..b.ttf");
    EXPECT_EQ(kova::labelFontFile(api(), "a..b.ttf"), "a..b.ttf");
}

}  // namespace
