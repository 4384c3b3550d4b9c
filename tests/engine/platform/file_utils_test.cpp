/*
 * Tests file lookup, reading, writing and folder handling against real files in a temporary folder
 * made for each test. Lookup is checked for its order of search paths. Writing is checked for
 * replacing a file as a whole: after a success or a failure the target holds one complete content,
 * and counting the folder's entries shows that nothing else was left behind.
 */
#include "engine/platform/FileUtils.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "TempFolder.h"

using engine::FileUtils;
using testing_support::TempFolder;
using testing_support::writeText;

namespace {

// Counts direct entries only, so a folder counts as one whatever it holds.
std::size_t entriesIn(const std::string& folder) {
    std::size_t n = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

// Lowers the file size limit so that writes past it fail, even for root; restores it at scope end.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Going past the limit raises SIGXFSZ, which ends the process by default. With it ignored,
        // the write returns an error that the code under test can handle.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit is lifted before the old signal handling returns, so no write in between can
        // hit it.
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int);
};

}  // namespace

TEST(FileUtils, SearchPathsAreTriedInOrderThenTheRoot) {
    TempFolder tmp;
    for (const char* folder : {"root/src", "root/res", "writable/scene"})
        std::filesystem::create_directories(tmp.path(folder));
    writeText(tmp.path("root/src/both.txt"), "src");
    writeText(tmp.path("root/res/both.txt"), "res");
    writeText(tmp.path("root/res/res-only.txt"), "res");
    writeText(tmp.path("writable/scene/pushed.hbc"), "pushed");
    writeText(tmp.path("root/plain.txt"), "root");
    writeText(tmp.path("absolute.txt"), "abs");

    FileUtils files(tmp.path("root"), tmp.path("writable"));
    // Relative entries are taken from the root and absolute ones as they are. The writable path
    // ends in a slash, so "scene" can be appended directly.
    files.setSearchPaths({"src", "res", files.writablePath(), files.writablePath() + "scene"});

    struct Case {
        std::string name, expected;
    };
    // both.txt lies in src and res, and src wins because it is listed first. plain.txt is found in
    // the root although the root is not in the list.
    const Case cases[] = {
        {"both.txt", tmp.path("root/src/both.txt")},
        {"res-only.txt", tmp.path("root/res/res-only.txt")},
        {"pushed.hbc", tmp.path("writable/scene/pushed.hbc")},
        {"plain.txt", tmp.path("root/plain.txt")},
        {tmp.path("absolute.txt"), tmp.path("absolute.txt")},
        {"missing.txt", ""},
        {"src", ""},  // folders are not files
        {"", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(files.fullPathForFilename(c.name), c.expected) << c.name;
        // The two lookups must agree: a file exists exactly when its full path is not empty.
        EXPECT_EQ(files.isFileExist(c.name), !c.expected.empty()) << c.name;
    }
}

TEST(FileUtils, CreatesTheWritableFolderAndDefaultsToXdgDataHome) {
    TempFolder tmp;
    // The constructor must create both missing levels of the writable folder.
    FileUtils files(tmp.path("root"), tmp.path("deep/writable"));
    EXPECT_TRUE(FileUtils::isDirectoryExist(tmp.path("deep/writable")));
    EXPECT_EQ(files.writablePath(), tmp.path("deep/writable") + "/");

    // Copied into strings, because the pointers from getenv may not survive the setenv calls
    // below. An unset variable is kept as an empty string.
    std::string savedXdg = std::getenv("XDG_DATA_HOME") ? std::getenv("XDG_DATA_HOME") : "";
    std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_DATA_HOME", "/data/xdg", 1);
    setenv("HOME", "/home/someone", 1);
    EXPECT_EQ(FileUtils::defaultWritableFolder("게임"), "/data/xdg/게임/");
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(FileUtils::defaultWritableFolder("게임"), "/home/someone/.local/share/게임/");
    // A relative value counts as unset, so the result falls back to the folder under HOME.
    setenv("XDG_DATA_HOME", "relative/ignored", 1);
    EXPECT_EQ(FileUtils::defaultWritableFolder("t"), "/home/someone/.local/share/t/");
    // Empty stands for unset here, so the variable is removed rather than set to nothing.
    savedXdg.empty() ? unsetenv("XDG_DATA_HOME") : setenv("XDG_DATA_HOME", savedXdg.c_str(), 1);
    setenv("HOME", savedHome.c_str(), 1);
}

TEST(FileUtils, WriteReplacesWholeAndLeavesNoTemporaryFile) {
    TempFolder tmp;
    std::string path = tmp.path("save.json");
    std::string big(200000, 'x');
    ASSERT_TRUE(FileUtils::writeFile(path, "old"));
    // Goes from short to long to empty, so appending, or leaving old bytes behind a shorter text,
    // would show in what is read back.
    ASSERT_TRUE(FileUtils::writeFile(path, big));
    EXPECT_EQ(FileUtils::readFile(path), big);
    ASSERT_TRUE(FileUtils::writeFile(path, ""));
    EXPECT_EQ(FileUtils::readFile(path), "");
    EXPECT_EQ(entriesIn(tmp.path()), 1u);
}

TEST(FileUtils, WrittenFileHasTheModeOfTheNativeWriter) {
    TempFolder tmp;
    // Covers both creating and replacing, since a file that is written aside and renamed brings
    // its own mode along.
    for (const std::string name : {"new.json", "replaced.json"}) {
        if (name == "replaced.json") writeText(tmp.path(name), "old");
        ASSERT_TRUE(FileUtils::writeFile(tmp.path(name), "data"));
        struct stat st {};
        ASSERT_EQ(::stat(tmp.path(name).c_str(), &st), 0);
        // The mask drops the file type and keeps the permission and special bits.
        EXPECT_EQ(st.st_mode & 07777, 0644u) << name;
    }
}

TEST(FileUtils, FailedWriteKeepsTheOldContent) {
    TempFolder tmp;
    std::string path = tmp.path("slot1.json");
    ASSERT_TRUE(FileUtils::writeFile(path, "complete old slot"));
    {
        // The inner block ends the limit before the checks. With 64 bytes allowed, the 4096-byte
        // write fails partway, after some data may have reached the disk.
        FileSizeLimit limit(64);
        EXPECT_FALSE(FileUtils::writeFile(path, std::string(4096, 'n')));
    }
    EXPECT_EQ(FileUtils::readFile(path), "complete old slot");
    // One entry means that the partial data was cleaned up as well.
    EXPECT_EQ(entriesIn(tmp.path()), 1u);

    // A folder in the way of the rename.
    std::filesystem::create_directories(tmp.path("taken/inner"));
    // A file cannot be renamed over a folder, so this fails at the last step, after the data has
    // been written.
    EXPECT_FALSE(FileUtils::writeFile(tmp.path("taken"), "data"));
    EXPECT_TRUE(FileUtils::isDirectoryExist(tmp.path("taken/inner")));
    // These are slot1.json and the folder taken.
    EXPECT_EQ(entriesIn(tmp.path()), 2u);

    // Missing parent folders are not created by a write.
    EXPECT_FALSE(FileUtils::writeFile(tmp.path("no/such/folder/file"), "data"));
    EXPECT_FALSE(FileUtils::isDirectoryExist(tmp.path("no")));
}

TEST(FileUtils, MakesAndRemovesFoldersRecursively) {
    TempFolder tmp;
    std::string deep = tmp.path("a/b/c");
    EXPECT_TRUE(FileUtils::createDirectory(deep));
    EXPECT_TRUE(FileUtils::createDirectory(deep));  // already there
    writeText(deep + "/f.txt", "x");
    writeText(tmp.path("file"), "x");
    // A file of that name is not the folder asked for, so this is a failure, unlike the existing
    // folder above.
    EXPECT_FALSE(FileUtils::createDirectory(tmp.path("file")));
    EXPECT_FALSE(FileUtils::createDirectory(tmp.path("file/sub")));

    EXPECT_TRUE(FileUtils::removeDirectory(tmp.path("a")));
    EXPECT_FALSE(FileUtils::isDirectoryExist(tmp.path("a")));
    // Removing what is already gone reports false.
    EXPECT_FALSE(FileUtils::removeDirectory(tmp.path("a")));
    EXPECT_FALSE(FileUtils::removeDirectory(tmp.path("file")));  // not a folder: left alone
    EXPECT_TRUE(FileUtils::removeFile(tmp.path("file")));
    EXPECT_FALSE(FileUtils::removeFile(tmp.path("file")));
}

TEST(FileUtils, ReadGivesBytesAsTheyAre) {
    TempFolder tmp;
    // The length is given because the text holds a zero byte, where the string would otherwise end
    // after one character.
    std::string bytes("a\0b\r\n\xff", 6);
    writeText(tmp.path("bin"), bytes);
    EXPECT_EQ(FileUtils::readFile(tmp.path("bin")), bytes);
    // No value, unlike the empty string that an empty file gives.
    EXPECT_EQ(FileUtils::readFile(tmp.path("missing")), std::nullopt);
    EXPECT_EQ(FileUtils::readFile(tmp.path()), std::nullopt);  // a folder
}
