// Video nodes: the packaged file, the player's size, playing, records, files that cannot be played.
#include "ApiFixture.h"
#include "LogCapture.h"
#include "api/nodes/VideoPlayer.h"
#include "engine/media/TestClip.h"
#include "engine/media/VideoPlayer.h"

namespace {

using apitest::ApiTest;
using kova::VideoPlayer;
using testing_support::LogCapture;

// Drives a video node through play, stop, save and restore, counting frames as its clock. One clip
// is written for the whole suite and copied into the game folder before a test runs; the tests
// reach it by a name set in FILES, which differs from its name on disk. attach puts a node under
// the id "v" in the scene made by SetUp, and framesUntil measures how long playing takes. The
// failing cases fall into two groups: names that pass the checks but whose file cannot be opened,
// and names refused before a player exists.
class VideoNode : public ApiTest {
protected:
    // GoogleTest calls this static function on the most derived class, so the base version has to
    // be called by hand, here and in the teardown.
    static void SetUpTestSuite() {
        ApiTest::SetUpTestSuite();
        clips_ = new testing_support::TempFolder();
        ASSERT_TRUE(testing_support::writeTestClip(clips_->path("clip.avi"), 64, 48, 10, 1.0, false));
    }
    static void TearDownTestSuite() {
        delete clips_;
        ApiTest::TearDownTestSuite();
    }
    void SetUp() override {
        ApiTest::SetUp();
        std::filesystem::create_directories(root_.root() / "etc");
        // copy_file throws if the target exists, so this relies on a game folder that does not yet
        // hold the copy.
        std::filesystem::copy_file(clips_->path("clip.avi"), root_.root() / "etc" / "packaged.avi");
        api().FILES.set("etc/intro.avi", "etc/packaged.avi");
        kova::Scene::create(api());
    }
    // The id is the same for every call, so attaching again within one test replaces the node
    // attached before.
    std::shared_ptr<VideoPlayer> attach(const std::string& path) {
        auto v = VideoPlayer::create(api(), "v", path);
        api().AttachDisplay(v);
        return v;
    }
    // Frames until the callback ran, at most a limit; the frames it took.
    int framesUntil(const int& finished, int limit) {
        int n = 0;
        // The counter is read through the reference that the callback changes. If the callback
        // does not run, the limit ends the loop and the caller's frame count fails instead of
        // hanging.
        while (!finished && n < limit) {
            frames(1);
            ++n;
        }
        return n;
    }
    static testing_support::TempFolder* clips_;
};
testing_support::TempFolder* VideoNode::clips_ = nullptr;

TEST_F(VideoNode, PlaysThePackagedFileAndReportsItsSize) {
    auto v = attach("etc/intro.avi");
    EXPECT_EQ(v->type, "VideoPlayer");
    ASSERT_NE(v->player(), nullptr);
    EXPECT_TRUE(v->player()->isOpen());
    EXPECT_EQ(v->contentSize(), (std::pair<double, double>{64, 48}));
    EXPECT_EQ(kova::Node::fromEngine(v->node.get()), nullptr);  // no back link

    int finished = 0;
    v->setCallback([&] { ++finished; });
    v->play();
    EXPECT_TRUE(v->player()->isPlaying());
    const int took = framesUntil(finished, 200);
    EXPECT_EQ(finished, 1);
    EXPECT_NEAR(took, 60, 4);  // one second of video at 60 frames a second
    v->play();
    v->stop();
    EXPECT_FALSE(v->player()->isPlaying());
    // 80 frames outlast the clip's 60, so a playback that had survived stop() would have raised
    // the count to 2.
    frames(80);
    EXPECT_EQ(finished, 1);
}

TEST_F(VideoNode, ARestoredVideoPlaysFromItsStart) {
    auto v = attach("etc/intro.avi");
    v->setPosition(640.0, 360.0);
    v->setColor(0, 255, 255);
    v->play();
    frames(45);
    const nlohmann::json record = v->serialize();
    EXPECT_EQ(record["path"], "etc/intro.avi");
    api().DetachDisplay(v);

    auto back = std::dynamic_pointer_cast<VideoPlayer>(VideoPlayer::gen(api(), record));
    ASSERT_NE(back, nullptr);
    api().AttachDisplay(back);
    ASSERT_NE(back->player(), nullptr);
    // Nobody called play() on the restored node: the record was taken at frame 45 of 60, while
    // playing, and that state came back with it.
    EXPECT_TRUE(back->player()->isPlaying());
    EXPECT_EQ(back->position(), (std::pair<double, double>{640, 360}));
    EXPECT_EQ(back->getColor(), (std::array<double, 3>{0, 255, 255}));
    int finished = 0;
    back->setCallback([&] { ++finished; });
    EXPECT_NEAR(framesUntil(finished, 200), 60, 4);  // the whole second again, not the 15 frames left

    EXPECT_EQ(VideoPlayer::gen(api(), nlohmann::json{{"id", "v"}}), nullptr);
}

TEST_F(VideoNode, AFileThatCannotBeOpenedGivesAnEmptyNode) {
    // One name leads to a file with the wrong content, the other to no file at all. In both cases
    // the player object exists but does not play.
    root_.write("etc/broken.avi", "not a video");
    api().FILES.set("etc/broken.avi", "etc/broken.avi");
    api().FILES.set("etc/gone.avi", "etc/gone.avi");
    for (const char* name : {"etc/broken.avi", "etc/gone.avi"}) {
        LogCapture log;
        auto v = attach(name);
        EXPECT_TRUE(log.contains("cannot open video")) << name;
        ASSERT_NE(v, nullptr) << name;
        EXPECT_EQ(api().FindNode("v"), v) << name;
        EXPECT_EQ(v->contentSize(), (std::pair<double, double>{0, 0})) << name;
        v->play();
        frames(5);
        EXPECT_FALSE(v->player()->isPlaying()) << name;
    }
}

TEST_F(VideoNode, NamesOutsideTheGameOrTheManifestAreRefused) {
    const std::string outside = (root_.root() / "etc" / "packaged.avi").string();
    // The two bad names are entered in FILES too, so their refusal comes from the form of the path
    // and not from a missing entry. The third name is well formed but has no entry.
    api().FILES.set(outside, "etc/packaged.avi");
    api().FILES.set("../etc/intro.avi", "etc/packaged.avi");
    for (const std::string& name : {outside, std::string("../etc/intro.avi"), std::string("etc/missing.avi")}) {
        LogCapture log;
        auto v = attach(name);
        EXPECT_TRUE(log.contains("VideoPlayer: ")) << name;
        EXPECT_EQ(v->player(), nullptr) << name;
        EXPECT_EQ(v->contentSize(), (std::pair<double, double>{0, 0})) << name;
        EXPECT_EQ(api().FindNode("v"), v) << name;
        // With no player behind the node, these calls must still return normally.
        v->play();
        v->setCallback([] {});
        v->stop();
    }
}

}  // namespace
