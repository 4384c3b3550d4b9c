/*
 * Checks that a file write either takes effect as a whole or leaves the previous content, even if
 * a system call fails or the process dies halfway. New content goes to a temporary file beside the
 * target and then takes its name, so each test looks at the target's content and also at the names
 * left in the folder. Failures are brought about by replacing the sync and close calls, by killing
 * a child process inside the write, and by paths that cannot be written. Success is an empty
 * optional, failure a message.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <sstream>

#include "TempFolder.h"
#include "base/AtomicFile.h"

namespace {

using base::writeFileAtomically;
using testing_support::TempFolder;

// Reads in binary so that the bytes compare exactly. A file that cannot be opened reads as empty
// text.
std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// A descriptor that cannot be examined counts as not being a folder.
bool isFolder(int fd) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(AtomicFile, ReplacesTheWholeFileWithModeForAll) {
    TempFolder dir;
    const std::string path = dir.file("UserDefault.data");
    // From long to short to empty, so a tail of the earlier content would show if the file were
    // overwritten in place.
    for (const std::string& text : {std::string(200000, 'x'), std::string("짧은 글"), std::string()}) {
        ASSERT_EQ(writeFileAtomically(path, text), std::nullopt);
        EXPECT_EQ(readAll(path), text);
    }
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"UserDefault.data"});
}

// Each failing call: which descriptor it fails on, and whether the new content may already be in place.
TEST(AtomicFile, FailedSyncOrCloseIsReported) {
    // Static, so the replacement calls below can read them without capturing anything.
    static bool failFile, failFolder, failClose;
    struct Case {
        const char* name;
        bool file, folder, close;
        const char* message;
        // Syncing the folder comes after the new file has taken the target's name, so that failure
        // is reported although the new content is already in place.
        bool replaced;
    } cases[] = {
        {"file fsync", true, false, false, "cannot flush", false},
        {"close", false, false, true, "cannot close", false},
        {"folder fsync", false, true, false, "cannot flush the folder", true},
    };
    for (const Case& c : cases) {
        TempFolder dir;
        const std::string path = dir.file("slot.json");
        ASSERT_EQ(writeFileAtomically(path, "old"), std::nullopt);
        failFile = c.file, failFolder = c.folder, failClose = c.close;
        base::FileSyncCalls calls{
            [](int fd) {
                // One sync call serves both the file and its folder, so the descriptor's kind
                // decides which flag applies. The comma sets errno first and then returns -1.
                if (isFolder(fd) ? failFolder : failFile) return errno = EIO, -1;
                return ::fsync(fd);
            },
            [](int fd) {
                // Really closes the descriptor before reporting failure, so the test does not leak
                // it.
                int r = ::close(fd);
                if (failClose) return errno = EIO, -1;
                return r;
            },
        };
        auto error = writeFileAtomically(path, "new", calls);
        ASSERT_TRUE(error.has_value()) << c.name;
        EXPECT_NE(error->find(c.message), std::string::npos) << *error;
        EXPECT_NE(error->find("slot.json"), std::string::npos) << *error;
        EXPECT_EQ(readAll(path), c.replaced ? "new" : "old") << c.name;
        // No temporary file may remain after a reported failure.
        EXPECT_EQ(dir.names(), std::vector<std::string>{"slot.json"}) << c.name;
    }
}

TEST(AtomicFile, KillMidWriteKeepsOldContentAndTheNextWriteClearsTheLeftover) {
    TempFolder dir;
    const std::string path = dir.file("UserDefault.data");
    ASSERT_EQ(writeFileAtomically(path, "previous"), std::nullopt);
    for (int run = 0; run < 3; ++run) {
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The child is meant to die from a signal, so core dumps are turned off to keep it
            // from leaving one.
            rlimit none{0, 0};
            ::setrlimit(RLIMIT_CORE, &none);
            // The write of 1 MiB goes past 4096 bytes, which raises SIGXFSZ with the temporary
            // file partly written.
            rlimit small{4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &small);
            // A child inherits ignored signals; were this one ignored, the write would just fail
            // with an error instead of ending the process.
            std::signal(SIGXFSZ, SIG_DFL);
            writeFileAtomically(path, std::string(1 << 20, 'z'));  // SIGXFSZ ends the process inside the write
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Confirms that the child was killed; a normal exit would mean that the write was never
        // interrupted.
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(readAll(path), "previous");
    }
    // The target and one temporary file, although three children were killed.
    EXPECT_EQ(dir.names().size(), 2u) << "each write clears the leftover of the one before";

    // Only this file's own leftovers go: another file's, and names that merely look alike, stay.
    const std::vector<std::string> others = {".other.data.tmp-abcdef", ".UserDefault.data.tmp-toolong1",
                                             "UserDefault.data.tmp-abcdef"};
    // These differ from a leftover of this file in one respect each: another file's name, a longer
    // ending, and no leading dot.
    for (const auto& name : others) dir.write(name, "keep");
    ASSERT_EQ(writeFileAtomically(path, "next"), std::nullopt);
    EXPECT_EQ(readAll(path), "next");
    std::vector<std::string> expected = others;
    expected.push_back("UserDefault.data");
    // The expected names are sorted to match the order of the folder listing.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.names(), expected);
}

// In turn: the folder does not exist, a folder that is not empty holds the target's name, and the
// path ends in a slash and so names no file. The final check shows that none of the attempts left
// a temporary file.
TEST(AtomicFile, MissingFolderOrFolderInTheWayIsReported) {
    TempFolder dir;
    EXPECT_TRUE(writeFileAtomically(dir.file("gone/f"), "x").has_value());
    std::filesystem::create_directories(dir.root() / "busy" / "inner");
    EXPECT_TRUE(writeFileAtomically(dir.file("busy"), "x").has_value());
    EXPECT_TRUE(writeFileAtomically(dir.path() + "/", "x").has_value());
    EXPECT_EQ(dir.names(), std::vector<std::string>{"busy"});
}

}  // namespace
