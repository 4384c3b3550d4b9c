/*
 * Tests the scene node that draws a video, by ticking its scheduler, drawing the scene and reading
 * pixels back. The clip is silent and made once for the suite, inside the graphics fixture's own
 * setup and teardown. A player stays registered with the scheduler it was created on, so each test
 * must let go of its players while that scheduler still exists.
 */
#include "engine/media/VideoPlayer.h"

#include "TempFolder.h"
#include "TestClip.h"
#include "TestMedia.h"
#include "engine/media/Scheduler.h"
#include "engine/gfx/GfxFixture.h"

using namespace engine;
using gfxtest::near;
using testing_support::waitFor;

namespace {

class VideoPlayerTest : public gfxtest::GfxTest {
protected:
    static void SetUpTestSuite() {
        gfxtest::GfxTest::SetUpTestSuite();
        folder_ = new testing_support::TempFolder();
        ASSERT_TRUE(testing_support::writeTestClip(folder_->path("clip.avi"), 64, 48, 10, 1.0, false));
    }
    static void TearDownTestSuite() {
        delete folder_;
        gfxtest::GfxTest::TearDownTestSuite();
    }
    // The players must go before the scheduler they tick on.
    void TearDown() override {
        // The test body's own pointers are gone by now, so this drops the scene's references while
        // scheduler_, a member, is still alive.
        scene_->removeAllChildren();
        gfxtest::GfxTest::TearDown();
    }
    static testing_support::TempFolder* folder_;
    Scheduler scheduler_;
};
testing_support::TempFolder* VideoPlayerTest::folder_ = nullptr;

}  // namespace

TEST_F(VideoPlayerTest, DrawsTheCurrentFrameInItsBox) {
    auto video = VideoPlayer::create(folder_->path("clip.avi"), scheduler_, nullptr);
    ASSERT_TRUE(video->isOpen());
    EXPECT_EQ(video->contentSize(), (Size{64, 48}));
    EXPECT_EQ(video->getWidth(), 64);
    // Centred here, the 64 by 48 picture covers x 128 to 192 and y 66 to 114, with y growing
    // upwards. So (160, 120) and (200, 90) below lie outside it.
    video->setPosition(160, 90);
    scene_->addChild(video);
    EXPECT_TRUE(near(pixelAt(160, 100), {0, 0, 0, 255}));  // nothing before the first frame

    int finished = 0;
    video->setCallback([&] { ++finished; });
    video->play();
    int framesDrawn = 0;
    waitFor([&] {
        scheduler_.tick(0.02f);
        draw();
        // Checked once, on the fourth pass, after three sleeps in waitFor have given the first
        // frame time to arrive.
        if (framesDrawn++ == 3) {
            // Top half red, bottom half blue, centred on its position; nothing outside.
            EXPECT_TRUE(near(readBack(160, 100), {255, 0, 0, 255}, 24));
            EXPECT_TRUE(near(readBack(140, 70), {0, 0, 255, 255}, 24));
            EXPECT_TRUE(near(readBack(160, 120), {0, 0, 0, 255}));
            EXPECT_TRUE(near(readBack(200, 90), {0, 0, 0, 255}));
        }
        return finished > 0;
    });
    EXPECT_EQ(finished, 1);
    EXPECT_FALSE(video->isPlaying());
    // The tint multiplies each channel: red times (0, 255, 255) gives black, while blue stays
    // blue.
    video->setColor({0, 255, 255});  // the last frame stays, tinted
    EXPECT_TRUE(near(pixelAt(160, 70), {0, 0, 255, 255}, 24));
    EXPECT_TRUE(near(readBack(160, 100), {0, 0, 0, 255}, 24));
}

TEST_F(VideoPlayerTest, BadFileGivesAnEmptyNode) {
    testing::internal::CaptureStderr();
    auto video = VideoPlayer::create(folder_->path("missing.avi"), scheduler_, nullptr);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("missing.avi"), std::string::npos);
    EXPECT_EQ(video->contentSize(), (Size{0, 0}));
    video->setPosition(160, 90);
    scene_->addChild(video);
    // Without an open video, play and tick must leave the node blank.
    video->play();
    scheduler_.tick(0.1f);
    EXPECT_TRUE(near(pixelAt(160, 90), {0, 0, 0, 255}));
}

TEST_F(VideoPlayerTest, DroppingTheNodeFromItsCallbackIsSafe) {
    auto video = VideoPlayer::create(folder_->path("clip.avi"), scheduler_, nullptr);
    std::weak_ptr<VideoPlayer> weak = video;
    scene_->addChild(video);
    bool finished = false;
    // The callback must not hold a shared pointer to the player, which would keep it alive and
    // make the expiry check fail.
    video->setCallback([&] {
        finished = true;
        scene_->removeAllChildren();
    });
    video->play();
    // The scene is now the only owner, so removing the children in the callback drops the last
    // reference while the player's tick is still running.
    video.reset();
    waitFor([&] {
        scheduler_.tick(0.05f);
        return finished;
    });
    EXPECT_TRUE(finished);
    EXPECT_TRUE(weak.expired());
    // The player must also have left the scheduler, or a later tick would reach a destroyed
    // object.
    EXPECT_EQ(scheduler_.size(), 0u);
}
