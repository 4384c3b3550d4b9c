// Picture paths from scripts and records: relative, never climbing out, refused before any file is
// asked for.
#include "PictureFixture.h"

#include "LogCapture.h"
#include "api/ScriptPath.h"
#include "api/nodes/Slider.h"
#include "api/nodes/Sprite.h"

namespace {

using kova::isSafeScriptPath;

// Checks the rule for picture paths at three levels: the plain test of a path, the joining of a
// path to a folder, and the nodes that load pictures. These seven paths are absolute or have a
// ".." component, and all three levels must refuse them. For the nodes, a count of file probes
// shows that the refusal comes before any lookup.
const char* const kUnsafe[] = {"/etc/passwd", "../save.png",    "image/../../x.png",   "a/..",
                               "..",          "//server/x.png", "ui/../../../root.png"};

TEST(ScriptPath, RelativePathsWithoutParentComponentsAreSafe) {
    // Components are compared whole: "..hidden.png" and "..b" merely begin with two dots and are
    // ordinary names. The empty path also passes.
    for (const char* p : {"bg.png", "ui/btn.png", "a/./b.png", "..hidden.png", "a/..b/c.png", "b..png",
                          "save/1/screenshot.png", "배경/밤.png", ""})
        EXPECT_TRUE(isSafeScriptPath(p)) << p;
    for (const char* p : kUnsafe) EXPECT_FALSE(isSafeScriptPath(p)) << p;
}

TEST(ScriptPath, JoinStaysInsideTheFolder) {
    testing_support::LogCapture log;
    const std::string folder = "/data/kova/";
    for (const char* p : {"bg.png", "a/./b.png", "save/1/s.png"}) {
        auto joined = kova::joinInside(folder, p, "test");
        ASSERT_TRUE(joined) << p;
        // lexically_normal works on the text alone, so the folder need not exist. It resolves "."
        // and "..", after which the result must still begin with the folder.
        auto normal = std::filesystem::path(*joined).lexically_normal().string();
        EXPECT_EQ(normal.rfind(folder, 0), 0u) << p << " -> " << normal;
    }
    EXPECT_EQ(kova::joinInside("/data/kova", "bg.png", "test"), "/data/kova/bg.png");
    EXPECT_TRUE(log.lines().empty());
    for (const char* p : kUnsafe) EXPECT_FALSE(kova::joinInside(folder, p, "test")) << p;
    // One line is logged per refused path, seven in all; the accepted paths before them logged
    // nothing.
    EXPECT_EQ(log.lines().size(), std::size(kUnsafe));
}

class ScriptPathRefusal : public apitest::PictureTest {};

TEST_F(ScriptPathRefusal, SpritesAndSlidersRefuseBeforeAskingForAnyFile) {
    png(root_, "ok.png", apitest::kRed);
    png(writable_, "w.png", apitest::kRed);
    // The folder has to be real, so that "sub/../w.png" would lead to an existing picture and its
    // refusal can only come from the path.
    std::filesystem::create_directories(writable_.path("sub"));
    for (const char* p : kUnsafe) {
        testing_support::LogCapture log;
        const auto asked = api().exists().probes();
        EXPECT_EQ(kova::Sprite::create(api(), "s", std::string(p), std::nullopt, true), nullptr) << p;
        EXPECT_EQ(kova::Sprite::create(api(), "s", std::string(p)), nullptr) << p;
        // The other two pictures exist, so the bad path is the one reason for the slider to fail.
        EXPECT_EQ(kova::Slider::create(api(), "s", "ok.png", p, "ok.png"), nullptr) << p;
        EXPECT_EQ(kova::Sprite::gen(api(), {{"id", "s"}, {"path", p}}), nullptr) << p;
        EXPECT_EQ(api().exists().probes(), asked) << p;
        // Four attempts, one line each: two sprites, a slider and a sprite from a record.
        ASSERT_EQ(log.lines().size(), 4u) << p;
        EXPECT_TRUE(log.contains(p)) << p;
    }
    // A path that climbs out of the writable folder and back into it is refused all the same.
    EXPECT_EQ(kova::Sprite::create(api(), "s", "sub/../w.png", std::nullopt, true), nullptr);

    auto s = kova::Sprite::create(api(), "s", "ok.png", std::nullopt, true);
    ASSERT_NE(s, nullptr);
    const unsigned shown = s->getTextureName();
    testing_support::LogCapture log;
    const auto asked = api().exists().probes();
    // On a sprite that already shows a picture, a refused path changes nothing: the old texture
    // stays.
    s->setSprite("../w.png");
    EXPECT_EQ(s->getTextureName(), shown);
    EXPECT_EQ(api().exists().probes(), asked);
    EXPECT_EQ(log.lines().size(), 1u);
}

}  // namespace
