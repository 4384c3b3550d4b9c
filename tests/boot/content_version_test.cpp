// The content version changes with any packaged module's bytes or path and with nothing else.
#include <gtest/gtest.h>

#include <filesystem>

#include "TempFolder.h"
#include "boot/ContentVersion.h"

namespace {

TEST(ContentVersion, FollowsTheModulesAndOnlyThem) {
    testing_support::TempFolder game;
    std::filesystem::create_directories(game.path("scene"));
    EXPECT_EQ(boot::contentVersion(game.path(), ".hbc"), "");
    game.write("scene/hbx_a.hbc", "#hbc 1\nbody\nend\n");
    game.write("hbx_b.hbc", "#hbc 1\n");
    const std::string first = boot::contentVersion(game.path(), ".hbc");
    EXPECT_FALSE(first.empty());
    game.write("picture.png", "not a module");
    EXPECT_EQ(boot::contentVersion(game.path(), ".hbc"), first);
    game.write("scene/hbx_a.hbc", "#hbc 1\nbody\n  set a = 1\nend\n");
    const std::string changed = boot::contentVersion(game.path(), ".hbc");
    EXPECT_NE(changed, first);
    std::filesystem::rename(game.path("hbx_b.hbc"), game.path("hbx_c.hbc"));
    EXPECT_NE(boot::contentVersion(game.path(), ".hbc"), changed);
}

}  // namespace
