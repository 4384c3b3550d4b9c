/*
 * Checks how a received file replaces its target and how the space of the replaced one is given
 * back. An incoming file takes its bytes in pieces and touches the target's name only at commit,
 * which also hands over a descriptor to the old file if there was a regular one. Retired files
 * then shorten such descriptors step by step, so that one large file is not freed in a single go.
 * The tests use real temporary folders and look at both the names left behind and the sizes seen
 * through open descriptors.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "boot/toollink/ToolLinkIncomingFile.h"
#include "boot/toollink/ToolLinkRetiredFiles.h"

using boot::IncomingFile;
using boot::UniqueFd;
using testing_support::TempFolder;

namespace {

UniqueFd openFolder(const TempFolder& f) { return UniqueFd(::open(f.path().c_str(), O_RDONLY | O_DIRECTORY)); }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Asks the descriptor rather than a path, because a replaced file no longer has a name.
off_t sizeOf(int fd) {
    struct stat st {};
    ::fstat(fd, &st);
    return st.st_size;
}

}  // namespace

TEST(ToolLinkIncomingFile, TargetIsTheOldOrTheWholeNewFile) {
    TempFolder dir;
    dir.write("t", "old");
    std::string error;
    auto file = IncomingFile::create(openFolder(dir), "t", error);
    ASSERT_TRUE(file) << error;
    file->write("ne", 2);
    EXPECT_EQ(readFile(dir.path("t")), "old");  // nothing shows until the commit
    file->write("w", 1);
    UniqueFd replaced;
    // An empty result means the commit succeeded; a value reports a failure.
    EXPECT_EQ(file->commit(replaced), std::nullopt);
    EXPECT_EQ(readFile(dir.path("t")), "new");
    ASSERT_TRUE(replaced);  // the old one, without a name
    char buf[8] = {};
    EXPECT_EQ(::pread(replaced.get(), buf, sizeof buf, 0), -1);  // opened for shortening only
    EXPECT_EQ(sizeOf(replaced.get()), 3);
    // Any temporary name left over from the transfer would show up in this listing.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"t"});
}

TEST(ToolLinkIncomingFile, NewTargetAndSymbolicLinkAreReplacedByName) {
    TempFolder dir, outside;
    outside.write("keep", "keep");
    ASSERT_EQ(::symlink(outside.path("keep").c_str(), dir.path("link").c_str()), 0);
    for (const char* name : {"fresh", "link"}) {
        std::string error;
        auto file = IncomingFile::create(openFolder(dir), name, error);
        ASSERT_TRUE(file) << error;
        file->write("x", 1);
        UniqueFd replaced;
        EXPECT_EQ(file->commit(replaced), std::nullopt);
        // Neither case hands over an old file: fresh had none, and for link only the link itself
        // is replaced, so the file it points to must not be queued for shortening.
        EXPECT_FALSE(replaced) << name;
        EXPECT_EQ(readFile(dir.path(name)), "x");
    }
    EXPECT_FALSE(std::filesystem::is_symlink(dir.path("link")));
    EXPECT_EQ(readFile(outside.path("keep")), "keep");
}

TEST(ToolLinkIncomingFile, FailedWriteOrFolderTargetLeavesNothing) {
    TempFolder dir;
    std::filesystem::create_directories(dir.path("folder"));
    std::string error;
    auto onFolder = IncomingFile::create(openFolder(dir), "folder", error);
    ASSERT_TRUE(onFolder);
    UniqueFd replaced;
    // A folder cannot be replaced by a file. This shows at commit, not at create, which succeeded
    // above.
    EXPECT_TRUE(onFolder->commit(replaced).has_value());
    onFolder.reset();
    {
        testing_support::FileSizeLimit limit(4);
        auto tooLong = IncomingFile::create(openFolder(dir), "long", error);
        ASSERT_TRUE(tooLong);
        // Ten bytes do not fit under the limit of four. The write's result is not looked at here;
        // the failure has to be remembered until the commit.
        tooLong->write("0123456789", 10);
        EXPECT_TRUE(tooLong->commit(replaced).has_value());
    }
    auto dropped = IncomingFile::create(openFolder(dir), "dropped", error);
    dropped->write("x", 1);
    dropped.reset();  // never committed: the connection went away
    EXPECT_EQ(dir.names(), std::vector<std::string>{"folder"});
}

TEST(ToolLinkRetiredFiles, FreedASliceAtATime) {
    TempFolder dir;
    std::string path = dir.write("old", std::string(10000, 'o'));
    // A second descriptor keeps the size observable independently of the one that is handed over.
    UniqueFd watch(::open(path.c_str(), O_RDONLY));
    boot::RetiredFiles retired;
    retired.add(UniqueFd(::open(path.c_str(), O_WRONLY)));
    retired.add(UniqueFd());  // nothing to free
    // Each step cuts at most 4000 bytes: 10000 goes to 6000, 2000 and then 0. The entry is counted
    // until the step that empties it, and the empty descriptor never counts.
    retired.step(4000);
    EXPECT_EQ(sizeOf(watch.get()), 6000);
    retired.step(4000);
    EXPECT_EQ(sizeOf(watch.get()), 2000);
    EXPECT_EQ(retired.size(), 1u);
    retired.step(4000);
    EXPECT_EQ(sizeOf(watch.get()), 0);
    EXPECT_EQ(retired.size(), 0u);
}
