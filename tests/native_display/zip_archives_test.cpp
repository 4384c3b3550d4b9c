// The archive operations: archives opened by name, pictures from entries, entries copied into a
// private temporary folder; messages that never carry the password.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "LogCapture.h"
#include "TempFolder.h"
#include "TestZip.h"
#include "engine/gfx/GfxFixture.h"
#include "engine/platform/FileUtils.h"
#include "engine/scene/Sprite.h"
#include "native/ZipArchives.h"

namespace {

namespace fs = std::filesystem;
using engine::Color4B;

// Both archive formats in this file are encrypted with this text, and the log checks search for
// it, so it must stay something that no ordinary message would contain.
const std::string kPassword = "Fx7Qw2Lm9Zp";
constexpr Color4B kGreen{20, 200, 60, 255};

std::vector<uint8_t> bytesOf(const std::string& s) { return {s.begin(), s.end()}; }

// Reads in binary so that the bytes compare exactly. A file that cannot be opened gives an empty
// string, so a comparison with real content fails instead of passing by accident.
std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The mask 07777 drops the file type and keeps the permission bits, so a private folder compares
// equal to 0700. When stat fails the result is 0xffff, which no masked mode can reach, because
// 07777 is 0xfff.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0xffff;
}

// Gives each test a fresh encrypted archive in dir_ and an empty temp_. The two stay apart so that
// whatever appears in temp_ was put there by the ZipArchives under test.
class ZipArchivesTest : public gfxtest::GfxTest {
protected:
    void SetUp() override {
        GfxTest::SetUp();
        // GTEST_SKIP returns from SetUp, so no archive is written and the test body does not run,
        // but TearDown still does.
        if (!zip_encryption_method_supported(ZIP_EM_AES_256, 1)) GTEST_SKIP() << "libzip built without AES";
        archive_ = dir_.file("res.zip");
        ASSERT_TRUE(nativetest::writeZip(archive_,
                                         {{"image/face.png", engine::encodePng(gfxtest::solid(12, 6, kGreen))},
                                          {"image/bad.png", bytesOf("not a picture")},
                                          {"sound/ping.ogg", bytesOf("OggS sound bytes")},
                                          {"sound/odd.o$g", bytesOf("odd")},
                                          {"sound/pong.ogg", bytesOf("other bytes")}},
                                         kPassword));
    }
    void TearDown() override {
        // Runs after each test of the fixture, so a message holding the password fails even a test
        // that looks at no log itself.
        for (const auto& line : log_.lines()) EXPECT_EQ(line.find(kPassword), std::string::npos) << line;
        GfxTest::TearDown();
    }
    testing_support::TempFolder dir_, temp_;
    testing_support::LogCapture log_;
    std::string archive_;
};

TEST_F(ZipArchivesTest, PictureFromAnEntryOrNoneWithTheArchiveAndEntryNamed) {
    native::ZipArchives zips(temp_.path());
    auto sprite = zips.loadSpriteFromZip(archive_, "image/face.png", kPassword);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->contentSize(), (engine::Size{12, 6}));
    sprite->setPosition(40, 40);
    scene_->addChild(sprite);
    // The right size alone would not show that the colours survived, so a drawn pixel is checked
    // as well.
    EXPECT_TRUE(gfxtest::near(pixelAt(40, 40), kGreen));
    EXPECT_TRUE(log_.lines().empty());

    // printed tells an ordinary miss from a real failure. An entry absent from a good archive
    // returns null silently, while a wrong or empty password, bytes that are no picture and a
    // missing archive must also leave a message.
    struct Case {
        const char* what;
        std::string archive, entry, password;
        bool printed;
    } cases[] = {
        {"no such entry: an ordinary miss", archive_, "image/none.png", kPassword, false},
        {"wrong password", archive_, "image/face.png", "Wrong-Pass-1", true},
        {"no password", archive_, "image/face.png", "", true},
        {"not a picture", archive_, "image/bad.png", kPassword, true},
        {"no archive", dir_.file("none.zip"), "image/face.png", kPassword, true},
    };
    for (const auto& c : cases) {
        // A capture of its own for each row keeps the messages of one case from counting for the
        // next.
        testing_support::LogCapture lines;
        EXPECT_EQ(zips.loadSpriteFromZip(c.archive, c.entry, c.password), nullptr) << c.what;
        EXPECT_EQ(lines.lines().empty(), !c.printed) << c.what;
        for (const auto& line : lines.lines()) {
            EXPECT_NE(line.find(c.entry), std::string::npos) << c.what << ": " << line;
            EXPECT_NE(line.find(c.archive), std::string::npos) << c.what << ": " << line;
            EXPECT_EQ(line.find(kPassword), std::string::npos) << c.what << ": " << line;
            // Searching for an empty string succeeds at position 0, so the row without a password
            // would fail on any line if it were not left out here.
            if (!c.password.empty()) {
                EXPECT_EQ(line.find(c.password), std::string::npos) << c.what << ": " << line;
            }
        }
    }
}

// The load call is the same as for AES archives: the caller does not say which encryption the
// archive uses.
TEST_F(ZipArchivesTest, TraditionalEncryptionOpensToo) {
    auto old = dir_.file("old.zip");
    ASSERT_TRUE(
        nativetest::writePkwareZip(old, "image/old.png", engine::encodePng(gfxtest::solid(8, 4, kGreen)), kPassword));
    native::ZipArchives zips(temp_.path());
    auto sprite = zips.loadSpriteFromZip(old, "image/old.png", kPassword);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite->contentSize(), (engine::Size{8, 4}));
}

// Follows the temporary folder from nothing, through the first copy, to its removal. The inner
// block makes both ZipArchives objects end before the last two checks, which need their folders
// gone.
TEST_F(ZipArchivesTest, EntryCopiesLiveInAPrivateFolderOneFileEachForTheRun) {
    std::string folder, ping;
    {
        native::ZipArchives zips(temp_.path());
        EXPECT_EQ(zips.tempFolder(), "");
        EXPECT_FALSE(zips.extractZipTempFile(archive_, "sound/none.ogg", kPassword));
        EXPECT_TRUE(temp_.names().empty()) << "no folder before the first copy";

        // The folder is made by the first copy that succeeds, so its name can only be read after
        // this call.
        auto first = zips.extractZipTempFile(archive_, "sound/ping.ogg", kPassword);
        ASSERT_TRUE(first);
        ping = *first;
        folder = zips.tempFolder();
        EXPECT_EQ(fs::path(ping).parent_path(), fs::path(folder));
        EXPECT_EQ(fs::path(folder).parent_path(), fs::path(temp_.path()));
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(ping), 0600u);
        EXPECT_EQ(contentOf(ping), "OggS sound bytes");
        EXPECT_EQ(fs::path(ping).extension(), ".ogg");
        EXPECT_EQ(fs::path(ping).filename().string().find("ping"), std::string::npos) << "names come from no entry";

        // Asking again for the same entry must give the path already handed out, while a different
        // entry gets a file of its own.
        EXPECT_EQ(zips.extractZipTempFile(archive_, "sound/ping.ogg", kPassword), ping);
        auto pong = zips.extractZipTempFile(archive_, "sound/pong.ogg", kPassword);
        ASSERT_TRUE(pong);
        EXPECT_NE(*pong, ping);
        EXPECT_EQ(contentOf(*pong), "other bytes");
        // The '$' is not alphanumeric, so the copy is made without any extension rather than
        // refused.
        auto odd = zips.extractZipTempFile(archive_, "sound/odd.o$g", kPassword);
        ASSERT_TRUE(odd);
        EXPECT_EQ(fs::path(*odd).extension(), "");

        // A second object under the same parent makes its own folder instead of sharing, hence two
        // names in temp_ while both are alive.
        native::ZipArchives another(temp_.path());
        auto again = another.extractZipTempFile(archive_, "sound/ping.ogg", kPassword);
        ASSERT_TRUE(again);
        EXPECT_NE(another.tempFolder(), folder);
        EXPECT_EQ(temp_.names().size(), 2u);
    }
    EXPECT_FALSE(fs::exists(folder)) << "removed with its owner";
    EXPECT_TRUE(temp_.names().empty());
}

TEST_F(ZipArchivesTest, CopyFailuresNameTheArchiveAndEntryOnly) {
    native::ZipArchives wrong(temp_.path());
    testing_support::LogCapture lines;
    EXPECT_FALSE(wrong.extractZipTempFile(archive_, "sound/ping.ogg", "Wrong-Pass-1"));
    ASSERT_EQ(lines.lines().size(), 1u);
    EXPECT_NE(lines.lines()[0].find("sound/ping.ogg"), std::string::npos) << lines.lines()[0];
    EXPECT_EQ(lines.lines()[0].find("Wrong-Pass-1"), std::string::npos) << lines.lines()[0];
    // A copy that fails on its password leaves no empty folder behind.
    EXPECT_TRUE(temp_.names().empty());

    // A temporary folder that cannot be made.
    native::ZipArchives nowhere(dir_.write("a-file", "x"));
    // The parent given here is a regular file, so no folder can be made under it. The same capture
    // is still running, so this message is the second line, at index 1.
    EXPECT_FALSE(nowhere.extractZipTempFile(archive_, "sound/ping.ogg", kPassword));
    ASSERT_EQ(lines.lines().size(), 2u);
    EXPECT_NE(lines.lines()[1].find("sound/ping.ogg"), std::string::npos) << lines.lines()[1];
}

TEST_F(ZipArchivesTest, CopyvbkMakesThePackagedArchiveOpenableByItsName) {
    testing_support::TempFolder root, writable;
    engine::FileUtils files(root.path(), writable.path());
    native::ZipArchives zips(temp_.path());
    // With no res.vbk under the root the call reports failure, and pathOf hands the name back
    // unchanged.
    EXPECT_FALSE(zips.COPYVBK(files));
    EXPECT_EQ(zips.pathOf(native::kResourceArchive), native::kResourceArchive);

    fs::copy_file(archive_, root.file("res.vbk"));
    ASSERT_TRUE(zips.COPYVBK(files));
    EXPECT_EQ(fs::path(zips.pathOf("res.vbk")), fs::path(root.file("res.vbk")));
    // Another archive name still passes through as given after the packaged one has been mapped.
    EXPECT_EQ(zips.pathOf("main.1.obb"), "main.1.obb");
    EXPECT_NE(zips.loadSpriteFromZip("res.vbk", "image/face.png", kPassword), nullptr);
    auto copy = zips.extractZipTempFile("res.vbk", "sound/ping.ogg", kPassword);
    ASSERT_TRUE(copy);
    EXPECT_EQ(contentOf(*copy), "OggS sound bytes");
}

// The extension starts at the last dot of the last path part and keeps its case: a.tar.gz gives
// .gz, and dir.d/noext gives nothing because its dot belongs to the folder. A lone dot, a symbol,
// a non-ASCII letter or too many characters also give an empty string.
TEST(PlainExtension, OnlyShortAlphanumericExtensionsPass) {
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {{"sound/a.ogg", ".ogg"},
                 {"a.MP3", ".MP3"},
                 {"noext", ""},
                 {"dir.d/noext", ""},
                 {"a.", ""},
                 {"a.o$g", ""},
                 {"a.toolongextension", ""},
                 {"a.tar.gz", ".gz"},
                 {"효과음.wav", ".wav"},
                 {"a.와브", ""}};
    for (const auto& c : cases) EXPECT_EQ(native::plainExtension(c.name), c.ext) << c.name;
}

}  // namespace
