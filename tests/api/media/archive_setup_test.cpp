// The archive list and its password, and the look-ups through it; the password is never printed.
#include "PictureFixture.h"

#include <fstream>
#include <iterator>

#include "LogCapture.h"
#include "api/nodes/Sprite.h"
#include "engine/scene/Sprite.h"
#include "native/ZipArchives.h"

namespace {

using apitest::kArchivePassword;
using apitest::kGreen;
using apitest::kPasswordModule;
using apitest::kRed;

// Writes zip archives into temporary folders, points an Api at them through setUpArchives and
// checks which entries come back as sprites or copied files. The module text gives the password,
// the archive goes into FindZip, and the look-ups go through that list in order. The fixture
// captures the log from its construction on, so what gets printed is checked along with the
// results.
std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

class Archives : public apitest::PictureTest {
protected:
    void TearDown() override {
        // Runs for each test of the fixture, so a look-up added later is held to the same rule
        // without its own check.
        for (const auto& line : log_.lines()) EXPECT_EQ(line.find(kArchivePassword), std::string::npos) << line;
        PictureTest::TearDown();
    }
    testing_support::LogCapture log_;
};

TEST_F(Archives, PasswordIsTheModulesFirstElevenCharactersAndResVbkIsListedWhenItExists) {
    struct Case {
        const char* what;
        std::optional<std::string> module;
        bool archiveThere;
        std::string password;
        std::vector<std::string> list;
    } cases[] = {
        {"module and archive", kPasswordModule, true, kArchivePassword, {"res.vbk"}},
        {"no archive", kPasswordModule, false, kArchivePassword, {}},
        {"no module", std::nullopt, true, "", {}},
        {"short module", std::string("abc"), true, "abc", {"res.vbk"}},
        {"characters, not bytes", std::string("가나다라마바사아자차카타파하"), false, "가나다라마바사아자차카", {}},
    };
    for (const auto& c : cases) {
        testing_support::TempFolder root, writable;
        engine::FileUtils files(root.path(), writable.path());
        // A new Api and new folders for each case: the answer on whether res.vbk exists is kept
        // for a run and could otherwise carry over from one case into the next.
        kova::Api api(kova::Platform{director(), scheduler_, files, {}});
        // The zip is locked with a password unlike the case's and is still listed: listing goes by
        // existence and does not try an entry.
        if (c.archiveThere) nativetest::writeZip(root.path("res.vbk"), {{"x", bytesOf("x")}}, "pw");
        kova::setUpArchives(api, c.module);
        // The cut is at eleven characters: the Hangul module has 14 syllables of three UTF-8
        // bytes, and its first eleven take 33 bytes.
        EXPECT_EQ(api.password, c.password) << c.what;
        EXPECT_EQ(api.FindZip, c.list) << c.what;
        if (!c.list.empty()) {
            EXPECT_EQ(std::filesystem::path(api.zipArchives().pathOf("res.vbk")),
                      std::filesystem::path(root.path("res.vbk")))
                << c.what;
        }
    }
}

TEST_F(Archives, ExistenceOfResVbkIsTheRunsFirstAnswer) {
    // This first question fixes the answer as no, so the archive written next is not seen.
    // Archives have to be in place before anything asks.
    EXPECT_FALSE(api().exists()("res.vbk"));
    archive("res.vbk", {{"x", bytesOf("x")}});
    kova::setUpArchives(api(), kPasswordModule);
    EXPECT_TRUE(api().FindZip.empty());
}

TEST_F(Archives, NoArchiveMeansEveryLookUpGivesNone) {
    kova::setUpArchives(api(), kPasswordModule);
    EXPECT_EQ(api().getSpriteFromZips("bg.png"), nullptr);
    EXPECT_FALSE(api().copyFileFromZips("sound/a.ogg"));
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(Archives, EntriesAreNamedByTheManifestOrUnderImageAndTheFirstArchiveWins) {
    resourceArchive({{"image/P_listed.png", apitest::pngBytes(10, 10, kRed)},
                     {"image/bare.png", apitest::pngBytes(12, 12, kRed)},
                     {"image/both.png", apitest::pngBytes(14, 14, kRed)},
                     {"sound/P_a.ogg", bytesOf("first a")}});
    std::string second = archive("second.zip", {{"image/both.png", apitest::pngBytes(16, 16, kGreen)},
                                                {"image/only2.png", apitest::pngBytes(18, 18, kGreen)},
                                                {"sound/P_a.ogg", bytesOf("second a")},
                                                {"sound/P_b.ogg", bytesOf("second b")}});
    api().FindZip.push_back(second);  // as an expansion file is appended
    api().FILES.set("image/listed.png", "image/P_listed.png");

    struct Case {
        const char* path;
        std::optional<engine::Size> size;
    } cases[] = {{"listed.png", engine::Size{10, 10}},
                 {"bare.png", engine::Size{12, 12}},
                 {"both.png", engine::Size{14, 14}},
                 {"only2.png", engine::Size{18, 18}},
                 {"none.png", std::nullopt}};
    // The sizes all differ, so they tell which entry was used: both.png is 14 from the first
    // archive, not 16 from the second, and only2.png is found by going on to the second.
    for (const auto& c : cases) {
        auto sprite = api().getSpriteFromZips(c.path);
        EXPECT_EQ(sprite != nullptr, c.size.has_value()) << c.path;
        if (sprite && c.size) {
            EXPECT_EQ(sprite->contentSize(), *c.size) << c.path;
        }
    }

    auto read = [](const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    auto a = api().copyFileFromZips("sound/P_a.ogg");
    auto b = api().copyFileFromZips("sound/P_b.ogg");
    ASSERT_TRUE(a && b);
    EXPECT_EQ(read(*a), "first a");
    EXPECT_EQ(read(*b), "second b");
    // A repeated request gives the same path as before.
    EXPECT_EQ(api().copyFileFromZips("sound/P_a.ogg"), a);
    EXPECT_FALSE(api().copyFileFromZips("sound/none.ogg"));
    // A name that no archive has is an ordinary miss and prints nothing, unlike an entry that the
    // password does not open.
    EXPECT_TRUE(log_.lines().empty());
}

TEST_F(Archives, AWrongPasswordIsReportedWithoutTheRightOneOrItself) {
    archive("res.vbk", {{"image/a.png", apitest::pngBytes(10, 10, kRed)}, {"sound/s.ogg", bytesOf("s")}});
    const std::string wrongModule = "Wr0ngPassw0rdXXXXXXXXXXX";
    kova::setUpArchives(api(), wrongModule);
    ASSERT_EQ(api().FindZip.size(), 1u);
    api().FILES.set("image/b.png", "image/a.png");
    EXPECT_EQ(api().getSpriteFromZips("a.png"), nullptr);
    EXPECT_FALSE(api().copyFileFromZips("sound/s.ogg"));
    EXPECT_EQ(kova::Sprite::create(api(), "s", "b.png", std::nullopt, true), nullptr);
    EXPECT_EQ(kova::Sprite::create(api(), "s", "b.png"), nullptr);
    // At least one line for each of the four failed look-ups above; the right password is looked
    // for in TearDown, the wrong one here.
    ASSERT_GE(log_.lines().size(), 4u);
    for (const auto& line : log_.lines()) {
        EXPECT_EQ(line.find(wrongModule.substr(0, 11)), std::string::npos) << line;
        EXPECT_NE(line.find("res.vbk"), std::string::npos) << line;
    }
    EXPECT_TRUE(log_.contains("image/a.png"));
    EXPECT_TRUE(log_.contains("sound/s.ogg"));
}

TEST_F(Archives, TemporaryCopiesGoWithTheApi) {
    resourceArchive({{"sound/s.ogg", bytesOf("s")}});
    auto copy = api().copyFileFromZips("sound/s.ogg");
    ASSERT_TRUE(copy);
    // Read now, as the Api that knows the folder is gone after the reset.
    const std::string folder = api().zipArchives().tempFolder();
    EXPECT_TRUE(std::filesystem::exists(*copy));
    api_.reset();
    EXPECT_FALSE(std::filesystem::exists(*copy));
    EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
