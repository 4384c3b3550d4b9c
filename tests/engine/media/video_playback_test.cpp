/*
 * Tests video playback from files by ticking it by hand and watching frames, the end callback and
 * error output. Most cases run without an audio engine on one short clip made once for the suite.
 * In normal mode the ticks go through waitFor, whose sleeps let decoding keep up, while lockstep
 * is driven in a bare loop. The sound case adds an audio engine and measures what reaches the
 * mixer.
 */
#include "engine/media/VideoPlayback.h"

#include <gtest/gtest.h>

#include <vector>

#include "TempFolder.h"
#include "TestClip.h"
#include "TestMedia.h"
#include "engine/media/AudioEngine.h"
#include "engine/platform/FileUtils.h"

using engine::VideoPlayback;
using testing_support::TempFolder;
using testing_support::waitFor;

namespace {

struct Rgba {
    int r, g, b, a;
};

Rgba pixel(const VideoPlayback& video, int x, int y) {
    // Rows are packed without padding, four bytes a pixel: (10, 2) in a 64-wide frame starts at
    // byte (2 * 64 + 10) * 4 = 552.
    const std::uint8_t* p = video.frame() + (static_cast<std::size_t>(y) * video.width() + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Colour may drift by up to 23 a channel through compression and conversion; alpha must match
// exactly.
bool near(Rgba got, Rgba want) {
    return std::abs(got.r - want.r) < 24 && std::abs(got.g - want.g) < 24 && std::abs(got.b - want.b) < 24 &&
           got.a == want.a;
}

// Ticks like a frame loop until the video stops playing (or a deadline passes); counts new frames.
int playThrough(VideoPlayback& video, float dt = 0.02f) {
    int frames = 0;
    // waitFor sleeps 5 ms between passes, so a dt of 0.02 runs the clip at up to four times real
    // speed and frames may be skipped.
    waitFor([&] {
        video.tick(dt);
        if (video.hasNewFrame()) {
            ++frames;
            video.clearNewFrame();
        }
        return !video.isPlaying();
    }, std::chrono::seconds(20));
    return frames;
}

class VideoPlaybackTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        // The driver choice must be in the environment before a test opens the audio device.
        testing_support::useDummyAudioUnlessSet();
        folder_ = new TempFolder();
        ASSERT_TRUE(testing_support::writeTestClip(clip(), 64, 48, 10, 1.0, true));
    }
    static void TearDownTestSuite() { delete folder_; }
    static std::string clip() { return folder_->path("clip.avi"); }
    static TempFolder* folder_;
};
TempFolder* VideoPlaybackTest::folder_ = nullptr;

}  // namespace

TEST_F(VideoPlaybackTest, SizeIsKnownAtOnceAndFramesArriveUntilTheEnd) {
    VideoPlayback video(clip(), nullptr);
    ASSERT_TRUE(video.isOpen());
    EXPECT_EQ(video.width(), 64);
    EXPECT_EQ(video.height(), 48);
    // The size comes from opening the file, but no picture exists before playback.
    EXPECT_EQ(video.frame(), nullptr);

    int finished = 0;
    video.setCallback([&] { ++finished; });
    video.play();
    EXPECT_TRUE(video.isPlaying());
    int frames = playThrough(video);
    EXPECT_FALSE(video.isPlaying());
    EXPECT_EQ(finished, 1);
    // The clip holds ten frames. Fewer may show when decoding falls behind the clock, but more
    // would mean one was counted twice.
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 10);
    ASSERT_NE(video.frame(), nullptr);
    // The first row is the top of the picture.
    EXPECT_TRUE(near(pixel(video, 10, 2), {255, 0, 0, 255}));
    EXPECT_TRUE(near(pixel(video, 50, 45), {0, 0, 255, 255}));

    // Five more seconds of ticks after the end must not fire the callback again.
    for (int i = 0; i < 50; ++i)
        video.tick(0.1f);
    EXPECT_EQ(finished, 1);
}

TEST_F(VideoPlaybackTest, PlayAgainStartsOverAndStopEndsWithoutCallback) {
    VideoPlayback video(clip(), nullptr);
    int finished = 0;
    video.setCallback([&] { ++finished; });
    video.play();
    playThrough(video);
    video.play();
    EXPECT_GE(playThrough(video), 5);
    EXPECT_EQ(finished, 2);

    video.play();
    // This stops the one-second clip partway. The three seconds of ticks that follow go well past
    // its end, so a callback still pending would show.
    video.tick(0.15f);
    video.stop();
    EXPECT_FALSE(video.isPlaying());
    for (int i = 0; i < 30; ++i)
        video.tick(0.1f);
    EXPECT_EQ(finished, 2);
}

TEST_F(VideoPlaybackTest, LockstepShowsEveryFrameAtItsTick) {
    VideoPlayback video(clip(), nullptr);
    video.setLockstep(true);
    int finished = 0;
    video.setCallback([&] { ++finished; });
    for (int round = 0; round < 2; ++round) {
        video.play();
        std::vector<int> newFrameTicks;
        int ticks = 0;
        // The tick count bounds the loop, as no deadline applies here.
        while (video.isPlaying() && ticks < 100) {  // no waiting between ticks, as in a fixed-step run
            video.tick(0.05f);
            ++ticks;
            if (video.hasNewFrame())
                newFrameTicks.push_back(ticks);
            // Cleared after each tick, so the flag seen next belongs to the next tick alone.
            video.clearNewFrame();
        }
        // Ten frames 0.1 s apart, frame k due once the clock reaches k * 0.1 s (tick 2k; frame 0 at
        // the first tick); the end once the last has had its 0.1 s.
        EXPECT_EQ(newFrameTicks, (std::vector<int>{1, 2, 4, 6, 8, 10, 12, 14, 16, 18}));
        // Twenty steps of 0.05 s make the full second; one more is allowed for rounding in the
        // summed floats.
        EXPECT_GE(ticks, 20);
        EXPECT_LE(ticks, 21);
    }
    EXPECT_EQ(finished, 2);
}

TEST_F(VideoPlaybackTest, TheCallbackMayPlayAgain) {
    VideoPlayback video(clip(), nullptr);
    int finished = 0;
    video.setCallback([&] {
        // Only the first end restarts the clip, otherwise it would replay for good.
        if (++finished == 1)
            video.play();
    });
    video.play();
    waitFor([&] {
        video.tick(0.05f);
        return finished == 1;
    });
    EXPECT_EQ(finished, 1);
    // The callback runs during tick, so this shows that tick does not undo the play() made inside
    // it.
    EXPECT_TRUE(video.isPlaying());
    playThrough(video, 0.05f);
    EXPECT_EQ(finished, 2);
}

TEST_F(VideoPlaybackTest, BadFilesGiveAClearErrorAndNoPlayback) {
    std::string garbage = folder_->path("garbage.avi");
    testing_support::writeText(garbage, std::string(5000, '\x3c'));
    // An empty name makes path() return the folder itself, so the third case tries to open a
    // directory.
    for (const std::string& path : {folder_->path("missing.avi"), garbage, folder_->path("")}) {
        testing::internal::CaptureStderr();
        VideoPlayback video(path, nullptr);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(video.isOpen()) << path;
        EXPECT_NE(err.find("cannot open video " + path), std::string::npos) << err;
        EXPECT_EQ(video.width(), 0);
        // Playing and ticking a video that failed to open must do nothing.
        video.play();
        video.tick(0.1f);
        EXPECT_FALSE(video.isPlaying());
        EXPECT_EQ(video.frame(), nullptr);
    }
}

TEST_F(VideoPlaybackTest, TruncatedOrDamagedClipsEndCleanly) {
    std::string whole = *engine::FileUtils::readFile(clip());
    std::string damaged = whole;
    // Leaves the first third intact and changes every 97th byte after it; the XOR with a nonzero
    // value alters each byte it touches.
    for (std::size_t i = whole.size() / 3; i < whole.size(); i += 97)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
    const std::pair<std::string, std::string> cases[] = {
        {"half.avi", whole.substr(0, whole.size() / 2)},
        {"head.avi", whole.substr(0, 600)},
        {"damaged.avi", damaged},
    };
    for (const auto& [name, bytes] : cases) {
        std::string path = folder_->path(name);
        testing_support::writeText(path, bytes);
        testing::internal::CaptureStderr();
        VideoPlayback video(path, nullptr);
        int finished = 0;
        video.setCallback([&] { ++finished; });
        video.play();
        playThrough(video, 0.05f);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(video.isPlaying()) << name;
        // Either outcome is accepted, but each has a duty: an opened clip must report its end
        // exactly once, and a refused one must name its path in the error.
        if (video.isOpen())
            EXPECT_EQ(finished, 1) << name;
        else
            EXPECT_NE(err.find(path), std::string::npos) << name << ": " << err;
    }
}

TEST_F(VideoPlaybackTest, SoundGoesToTheAudioDevice) {
    engine::AudioEngine audio;
    ASSERT_TRUE(audio.isOpen());
    // Declared after audio, so it is destroyed first and unhooks itself while the mixer is still
    // there.
    testing_support::OutputMeter meter;
    EXPECT_LT(meter.peak(), 0.01f);
    std::string longer = folder_->path("longer.avi");
    ASSERT_TRUE(testing_support::writeTestClip(longer, 32, 32, 10, 3.0, true));
    VideoPlayback video(longer, &audio);
    video.play();
    float loudest = 0;
    // The first readings may come before the sound does, so the loudest is kept. The loop stops at
    // 0.45, the lower edge of what the check below accepts.
    for (int i = 0; i < 10 && loudest < 0.45f; ++i) {
        video.tick(0.03f);
        loudest = std::max(loudest, meter.peak());
    }
    EXPECT_NEAR(loudest, 0.5f, 0.05f);
    video.stop();
    // The reading skips two buffers first, which keeps sound mixed before the stop out of the
    // result.
    EXPECT_LT(meter.peak(), 0.01f);
}
