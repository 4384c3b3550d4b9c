/*
 * These tests check that strings are saved to and loaded from files byte for byte, and that a save
 * which fails or is killed leaves the previous content readable. Each test works in its own
 * TempFolder, and several list the folder afterwards to prove that no temporary file stayed
 * behind. A failed save is told by the returned error text, a failed load by an empty optional.
 * Missing files are silent, while refused ones leave a log line.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "LogCapture.h"
#include "TempFolder.h"
#include "native/StringFile.h"

using native::FILE_LoadString;
using native::FILE_SaveString;
using testing_support::FileSizeLimit;
using testing_support::TempFolder;

namespace {

// The odd multiplier makes each run of 256 bytes hit every byte value once, and i / 256 shifts the
// pattern from run to run: s[0] is 0 and s[256] is 1. A block that is lost, repeated or swapped
// during reading therefore shows up in the comparison.
std::string bytesOfEveryValue(size_t size) {
    std::string s(size, '\0');
    for (size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 131 + i / 256) & 0xFF);
    return s;
}

}  // namespace

TEST(StringFile, RoundTripsAnyBytes) {
    TempFolder dir;
    // The third text needs its explicit length, since the zero byte would otherwise end it after
    // "a". It also ends in an unfinished UTF-8 sequence, which must come back unchanged.
    const std::string cases[] = {
        "",
        "한글 텍스트\n",
        std::string("a\0b\xFF\xEA\xB0", 6),
        bytesOfEveryValue(200000),  // longer than one read buffer
    };
    for (const auto& text : cases) {
        std::string path = dir.file("f.txt");
        ASSERT_EQ(FILE_SaveString(path, text), std::nullopt);
        auto back = FILE_LoadString(path);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, text) << "size " << text.size();
    }
    // Four saves to the same name leave one file and nothing beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"f.txt"});
}

TEST(StringFile, ShorterContentReplacesLongerCompletely) {
    TempFolder dir;
    std::string path = dir.file("f");
    ASSERT_EQ(FILE_SaveString(path, std::string(5000, 'x')), std::nullopt);
    ASSERT_EQ(FILE_SaveString(path, "ab"), std::nullopt);
    EXPECT_EQ(FILE_LoadString(path), "ab");
}

TEST(StringFile, MissingPathsGiveNothingSilently) {
    TempFolder dir;
    testing_support::LogCapture log;
    EXPECT_EQ(FILE_LoadString(dir.file("missing")), std::nullopt);
    EXPECT_EQ(FILE_LoadString(dir.file("no/such/folder/f")), std::nullopt);
    EXPECT_TRUE(log.lines().empty());
}

// Whatever is not a regular file within the limit is refused before anything is read, with a
// line; a device or a pipe would otherwise be read without end, or wait for a writer.
TEST(StringFile, OnlyRegularFilesWithinTheLimitAreRead) {
    TempFolder dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string zeroLink = dir.file("zero");
    std::filesystem::create_symlink("/dev/zero", zeroLink);
    const std::string huge = dir.file("huge");
    // One byte over the default limit; the refusal has to come from the file's size.
    std::filesystem::resize_file(dir.write("huge", ""), native::kMaxLoadedFileBytes + 1);  // sparse
    const std::string eleven = dir.write("eleven", "hello world");
    struct Case {
        std::string path;
        size_t limit;
        const char* reason;
    };
    const Case cases[] = {
        {zeroLink, native::kMaxLoadedFileBytes, "not a regular file"},
        {"/dev/zero", native::kMaxLoadedFileBytes, "not a regular file"},
        {fifo, native::kMaxLoadedFileBytes, "not a regular file"},
        {dir.path(), native::kMaxLoadedFileBytes, "not a regular file"},
        {huge, native::kMaxLoadedFileBytes, "larger than 64 MiB"},
        {eleven, 10, "larger than 10 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        testing_support::LogCapture log;
        // With the pipe, a load that opened it for plain reading would hang here, as nobody ever
        // writes to it.
        EXPECT_EQ(FILE_LoadString(c.path, c.limit), std::nullopt);
        EXPECT_TRUE(log.contains(c.path + " is not read: " + c.reason)) << (log.lines().empty() ? "" : log.lines()[0]);
        // The same refusal seen through loadFile, which hands back the reason that FILE_LoadString
        // puts into its log line.
        const native::LoadedFile file = native::loadFile(c.path, c.limit);
        EXPECT_EQ(file.status, native::LoadedFile::Status::Refused);
        EXPECT_EQ(file.reason, c.reason);
    }
    // The limit is inclusive: eleven bytes are refused at 10 and read at 11.
    EXPECT_EQ(FILE_LoadString(eleven, 11), "hello world") << "a file of exactly the limit is read";
}

TEST(StringFile, FailedWriteKeepsOldContentAndLeavesNoTemporaryFile) {
    TempFolder dir;
    std::string path = dir.file("UserDefault.data");
    ASSERT_EQ(FILE_SaveString(path, "old"), std::nullopt);
    {
        // The size limit is held only inside these braces, so the load below runs without it.
        // 100000 bytes against 1024 makes the write fail partway.
        FileSizeLimit limit(1024);
        auto err = FILE_SaveString(path, std::string(100000, 'n'));
        ASSERT_TRUE(err.has_value());
        EXPECT_NE(err->find("UserDefault.data"), std::string::npos) << *err;
    }
    EXPECT_EQ(FILE_LoadString(path), "old");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"UserDefault.data"});
}

TEST(StringFile, MissingFolderOrFolderInTheWayIsReported) {
    TempFolder dir;
    EXPECT_TRUE(FILE_SaveString(dir.file("gone/f"), "x").has_value());

    // A folder that is not empty cannot be replaced by renaming a file over it, so the save has to
    // report the failure and clean up after itself.
    std::filesystem::create_directories(dir.root() / "busy" / "inner");
    EXPECT_TRUE(FILE_SaveString(dir.file("busy"), "x").has_value());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"busy"});
}

TEST(StringFile, ProcessKilledMidWriteLeavesOldContent) {
    TempFolder dir;
    std::string path = dir.file("f");
    ASSERT_EQ(FILE_SaveString(path, "previous"), std::nullopt);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // No core dump, since the child is meant to die from a signal.
        rlimit none{0, 0};
        ::setrlimit(RLIMIT_CORE, &none);
        rlimit small{4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &small);
        // Back to the default action, because an ignored SIGXFSZ is inherited through fork and the
        // write would then merely return an error.
        std::signal(SIGXFSZ, SIG_DFL);
        FILE_SaveString(path, std::string(1 << 20, 'z'));  // SIGXFSZ ends the process inside the write
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    // If the save returned, the child left through _exit(0) and was not signalled, so the test
    // would have proved nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was meant to die mid-write";
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    // Unlike the failure tests above, the folder is not listed here: a killed process runs no
    // cleanup.
    EXPECT_EQ(FILE_LoadString(path), "previous");
}
