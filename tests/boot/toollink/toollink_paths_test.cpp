/*
 * Checks the path rules below the link directly, without a server: splitting a sent path into
 * components, judging a single file name, and opening folders and files under a root. The
 * component lists that the split returns have the form the two open functions take. The split and
 * the name check work on text alone, while the open functions are tried on real folders, links and
 * a fifo, since only the file system can show those.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "TempFolder.h"
#include "boot/toollink/ToolLinkPaths.h"

using boot::OpenStatus;
using boot::ToolPathKind;
using boot::toolPathComponents;
using testing_support::TempFolder;

TEST(ToolLinkPaths, RelativePathsSplitAndTheRestIsRefused) {
    using V = std::vector<std::string>;
    // nullopt means refused, while an empty list is a valid result: "" as a folder is the root
    // itself, but as a file it names nothing. ".." is refused wherever it stands; "a/../../x" is
    // not worked out first.
    struct Case {
        std::string path;
        ToolPathKind kind;
        std::optional<V> parts;
    } cases[] = {
        {"scene/hbx_a.hbc", ToolPathKind::file, V{"scene", "hbx_a.hbc"}},
        {"image\\bg\\a.png", ToolPathKind::file, V{"image", "bg", "a.png"}},
        {"이미지/배경.png", ToolPathKind::file, V{"이미지", "배경.png"}},
        {"", ToolPathKind::folder, V{}},
        {"scene/", ToolPathKind::folder, V{"scene"}},
        {"scene\\", ToolPathKind::folder, V{"scene"}},
        {"", ToolPathKind::file, std::nullopt},
        {"a/", ToolPathKind::file, std::nullopt},
        {"../x", ToolPathKind::file, std::nullopt},
        {"a/../../x", ToolPathKind::file, std::nullopt},
        {"..\\x", ToolPathKind::folder, std::nullopt},
        {"a/./b", ToolPathKind::file, std::nullopt},
        {"a//b", ToolPathKind::file, std::nullopt},
        {"/etc/passwd", ToolPathKind::file, std::nullopt},
        {"\\\\server\\share", ToolPathKind::folder, std::nullopt},
        {"C:\\x", ToolPathKind::file, std::nullopt},
        {"c:x", ToolPathKind::folder, std::nullopt},
        {std::string("a\0b", 3), ToolPathKind::file, std::nullopt},
    };
    for (const auto& c : cases) {
        // Made anew for each case, so a refusal that gives no reason cannot pass on the text of an
        // earlier one.
        std::string reason;
        auto parts = toolPathComponents(c.path, c.kind, reason);
        EXPECT_EQ(parts, c.parts) << "'" << c.path << "'";
        if (!c.parts) {
            EXPECT_FALSE(reason.empty()) << c.path;
        }
    }
}

TEST(ToolLinkPaths, FileNamesAreOneComponent) {
    EXPECT_TRUE(boot::isPlainFileName("hbx_a.hbc"));
    // A leading dot is fine; only the whole names "." and ".." are refused.
    EXPECT_TRUE(boot::isPlainFileName(".hidden"));
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "a/b", "a\\b", std::string("a\0", 2)})
        EXPECT_FALSE(boot::isPlainFileName(bad)) << bad;
}

TEST(ToolLinkPaths, FoldersAreMadeInsideAndSymbolicLinksNeverFollowed) {
    TempFolder root, outside;
    // The last argument asks for missing folders to be made, so both a and a/b come into being
    // here.
    auto made = boot::openFolderInside(root.path(), {"a", "b"}, true);
    ASSERT_EQ(made.status, OpenStatus::opened);
    EXPECT_TRUE(std::filesystem::is_directory(root.path("a/b")));

    ASSERT_EQ(::symlink(outside.path().c_str(), root.path("out").c_str()), 0);
    ASSERT_EQ(::symlink(root.path("a").c_str(), root.path("in").c_str()), 0);  // even one that stays inside
    EXPECT_EQ(boot::openFolderInside(root.path(), {"out"}, true).status, OpenStatus::symlink);
    // The link stands in the middle of the path this time. Creation is on, so following it would
    // make x in the outside folder, which the exists check below would find.
    EXPECT_EQ(boot::openFolderInside(root.path(), {"out", "x"}, true).status, OpenStatus::symlink);
    EXPECT_EQ(boot::openFolderInside(root.path(), {"in", "b"}, false).status, OpenStatus::symlink);
    EXPECT_FALSE(std::filesystem::exists(outside.path("x")));

    EXPECT_EQ(boot::openFolderInside(root.path(), {"none"}, false).status, OpenStatus::missing);
    root.write("file", "x");
    // A regular file where a folder is needed is neither missing nor replaced, even with creation
    // on.
    EXPECT_EQ(boot::openFolderInside(root.path(), {"file", "x"}, true).status, OpenStatus::failed);
}

TEST(ToolLinkPaths, FilesOpenOnlyWhenRegularAndInside) {
    TempFolder root, outside;
    root.write("f", "x");
    outside.write("secret", "s");
    ASSERT_EQ(::symlink(outside.path("secret").c_str(), root.path("link").c_str()), 0);
    // Opening a fifo for reading normally blocks until a writer comes, and none does here, so a
    // plain blocking open would hang the test. The expected status is the same as for no file.
    ASSERT_EQ(::mkfifo(root.path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(boot::openFileInside(root.path(), {"f"}).status, OpenStatus::opened);
    EXPECT_EQ(boot::openFileInside(root.path(), {"link"}).status, OpenStatus::symlink);
    EXPECT_EQ(boot::openFileInside(root.path(), {"fifo"}).status, OpenStatus::missing);
    EXPECT_EQ(boot::openFileInside(root.path(), {"nothing"}).status, OpenStatus::missing);
}
