/*
 * Plays generated tones, Ogg clips and a pulled stream through the audio engine and checks ids,
 * states, loudness and which decoded effects are kept. Each test gets a new folder with a long and
 * a short tone and an engine of its own. Results are read from the engine's state, from a meter on
 * the mixed output and from messages on stderr. Sounds end in their own time, so tests poll for an
 * end instead of assuming it.
 */
#include "engine/media/AudioEngine.h"

#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <set>

#include "TempFolder.h"
#include "engine/platform/FileUtils.h"
#include "TestClip.h"
#include "TestMedia.h"

using engine::AudioEngine;
using engine::AudioState;
using testing_support::TempFolder;
using testing_support::OutputMeter;
using testing_support::waitFor;

namespace {

// Google Test runs SetUpTestSuite before it constructs the first fixture, so the device is chosen
// before the audio_ member opens one.
class AudioEngineTest : public testing::Test {
protected:
    static void SetUpTestSuite() { testing_support::useDummyAudioUnlessSet(); }
    void SetUp() override {
        tone_ = tmp_.path("tone.wav");
        testing_support::writeToneWav(tone_, 2.0, 0.5);
        shortTone_ = tmp_.path("short.wav");
        testing_support::writeToneWav(shortTone_, 0.05, 0.5);
        // A fatal failure in SetUp skips the test body, so the tests need not check the engine
        // again.
        ASSERT_TRUE(audio_.isOpen());
    }
    TempFolder tmp_;
    std::string tone_, shortTone_;
    // Declared last and so destroyed first: the engine is gone before tmp_ removes the files it
    // played.
    AudioEngine audio_{8};
};

}  // namespace

TEST_F(AudioEngineTest, IdsAreNeverReused) {
    std::set<int> seen;
    for (int round = 0; round < 20; ++round) {
        // Every third round plays music, which shows that music and effects draw from one set of
        // ids.
        int id = round % 3 == 0 ? audio_.playMusic(tone_, false, 1) : audio_.play(shortTone_, false, 1);
        ASSERT_GE(id, 0);
        EXPECT_TRUE(seen.insert(id).second) << id;
        // Stopping only odd rounds mixes ids that were stopped with ids still playing or ended by
        // themselves.
        if (round % 2)
            audio_.stop(id);
    }
    audio_.stopAll();
    EXPECT_TRUE(seen.insert(audio_.play(tone_, false, 1)).second);
}

TEST_F(AudioEngineTest, MissingAndCorruptFilesGiveMinusOneAndSayWhy) {
    std::string garbage = tmp_.path("garbage.ogg");
    testing_support::writeText(garbage, std::string(3000, '\x5a'));
    std::string truncated = tmp_.path("truncated.wav");
    std::string whole = *engine::FileUtils::readFile(tone_);
    // 30 bytes stop inside the WAV's format chunk, before any sample data.
    testing_support::writeText(truncated, whole.substr(0, 30));
    for (const std::string& path : {tmp_.path("missing.wav"), garbage, truncated}) {
        // The message must name the file, so stderr is captured afresh for each path.
        testing::internal::CaptureStderr();
        EXPECT_EQ(audio_.play(path, false, 1), -1) << path;
        EXPECT_EQ(audio_.playMusic(path, false, 1), -1) << path;
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find(path), std::string::npos) << err;
    }
    EXPECT_EQ(audio_.state(-1), AudioState::Unknown);
    audio_.stop(-1);  // harmless
    audio_.setVolume(12345, 1);
    EXPECT_GE(audio_.play(tone_, false, 1), 0);  // the engine is still fine
}

// An effect with a long damaged tail: above the cap it is refused before it is read; below it
// the tail is not handed to the decoder, and the sound plays.
TEST_F(AudioEngineTest, EffectsWithALongDamagedTailCostNoDecoding) {
    const std::string huge = tmp_.path("huge.ogg"), damaged = tmp_.path("damaged.ogg");
    ASSERT_TRUE(testing_support::writeTestClip(huge, 0, 0, 10, 1.0, true));
    std::filesystem::copy_file(huge, damaged);
    // Growing the file pads it with zeros to 64 MiB, over the 16 MiB cap. The copy was taken
    // before, so damaged.ogg starts as the whole clip.
    std::filesystem::resize_file(huge, std::uintmax_t{64} << 20);
    {
        std::ofstream out(damaged, std::ios::binary | std::ios::app);
        // A 4 MiB tail keeps the file under the cap, so it is read and the tail has to be cut off
        // instead.
        std::string tail(4 << 20, '\0');
        // The multiplication gives noise that is the same in every run.
        for (std::size_t i = 0; i < tail.size(); ++i) tail[i] = static_cast<char>((i * 2654435761u) >> 13);
        out << tail;
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(audio_.play(huge, false, 1), -1);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot play " + huge + ": the file is larger than 16 MiB"), std::string::npos) << err;
    EXPECT_GE(audio_.play(damaged, false, 1), 0);
}

TEST_F(AudioEngineTest, StateFollowsPlayPauseStopAndTheEnd) {
    int id = audio_.play(shortTone_, false, 1);
    ASSERT_GE(id, 0);
    // The loop uses the same file as the one-shot, so the end of one must not disturb the other.
    int looping = audio_.play(shortTone_, true, 1);
    EXPECT_TRUE(waitFor([&] { return audio_.state(id) == AudioState::Unknown; }));
    EXPECT_EQ(audio_.state(looping), AudioState::Playing);
    audio_.pause(looping);
    EXPECT_EQ(audio_.state(looping), AudioState::Paused);
    audio_.resume(looping);
    EXPECT_EQ(audio_.state(looping), AudioState::Playing);
    audio_.stop(looping);
    EXPECT_EQ(audio_.state(looping), AudioState::Unknown);
    // An id never handed out gives the same answer as a sound that has ended.
    EXPECT_EQ(audio_.state(987654), AudioState::Unknown);
}

TEST_F(AudioEngineTest, ManyEffectsAtOnce) {
    std::vector<int> ids;
    // Loops are not counted against kVoicesPerFile, so all hundred from one file may play
    // together.
    for (int i = 0; i < 100; ++i)
        ids.push_back(audio_.play(tone_, true, 0.01f));
    for (int id : ids)
        EXPECT_EQ(audio_.state(id), AudioState::Playing) << id;
    audio_.stop(ids[50]);
    EXPECT_EQ(audio_.state(ids[50]), AudioState::Unknown);
    EXPECT_EQ(audio_.state(ids[51]), AudioState::Playing);
}

TEST_F(AudioEngineTest, VolumeScalesTheOutput) {
    OutputMeter meter;
    int id = audio_.play(tone_, true, 1);
    ASSERT_GE(id, 0);
    float full = meter.peak();
    // The tone was written with a peak of 0.5, so volume 1 must pass it on unchanged.
    EXPECT_NEAR(full, 0.5f, 0.05f);
    audio_.setVolume(id, 0.5f);
    EXPECT_NEAR(meter.peak(), full * 0.5f, 0.03f);
    audio_.setVolume(id, 7.0f);  // clamped to 1
    EXPECT_NEAR(meter.peak(), full, 0.03f);
    audio_.setVolume(id, -1.0f);
    // A negative volume must be silent; used as a plain factor it would only flip the wave and
    // keep its peak.
    EXPECT_LT(meter.peak(), 0.01f);
    // The meter hears the whole mix, so the effect has to stop before the music is measured.
    audio_.stop(id);

    int music = audio_.playMusic(tone_, true, 0.5f);
    EXPECT_NEAR(meter.peak(), full * 0.5f, 0.05f);
    audio_.setVolume(music, 0);
    EXPECT_LT(meter.peak(), 0.01f);
}

TEST_F(AudioEngineTest, MusicTracksOverlapLoopAndPause) {
    OutputMeter meter;
    int first = audio_.playMusic(tone_, true, 1);
    ASSERT_GE(first, 0);
    // This track plays once and lasts 2 seconds; the checks up to its stop rely on it not having
    // ended.
    int second = audio_.playMusic(tone_, false, 1);
    EXPECT_EQ(audio_.state(first), AudioState::Playing);  // a new track does not stop the old one
    EXPECT_EQ(audio_.state(second), AudioState::Playing);
    audio_.stop(first);
    EXPECT_EQ(audio_.state(first), AudioState::Unknown);
    audio_.pause(second);
    EXPECT_EQ(audio_.state(second), AudioState::Paused);
    EXPECT_LT(meter.peak(), 0.01f);
    audio_.resume(second);
    EXPECT_EQ(audio_.state(second), AudioState::Playing);
    // Only the second track is left, so the peak is that of a single tone.
    EXPECT_NEAR(meter.peak(), 0.5f, 0.05f);
    audio_.stop(second);

    int once = audio_.playMusic(shortTone_, false, 1);
    int looping = audio_.playMusic(shortTone_, true, 1);
    EXPECT_TRUE(waitFor([&] { return audio_.state(once) == AudioState::Unknown; }));
    EXPECT_NEAR(meter.peak(), 0.5f, 0.05f);  // the looping one, long after its file's end
    EXPECT_EQ(audio_.state(looping), AudioState::Playing);
}

TEST_F(AudioEngineTest, PlaysOggAsEffectAndAsMusic) {
    std::string ogg = tmp_.path("btn.ogg");
    ASSERT_TRUE(testing_support::writeTestClip(ogg, 0, 0, 10, 1.0, true));
    OutputMeter meter;
    for (bool music : {false, true}) {
        int id = music ? audio_.playMusic(ogg, true, 1) : audio_.play(ogg, true, 1);
        ASSERT_GE(id, 0) << music;
        EXPECT_NEAR(meter.peak(), 0.5f, 0.08f) << music;  // lossy: the square wave rings a little
        audio_.stop(id);
    }
}

TEST_F(AudioEngineTest, StreamsArePulledUntilStopped) {
    OutputMeter meter;
    std::atomic<int> pulls{0};
    // The callback runs on the audio thread, which is why pulls is atomic. It fills the buffer
    // with 16-bit samples, two bytes each, that change sign every 50 samples.
    int id = audio_.playStream([&](std::uint8_t* out, int bytes) {
        auto* samples = reinterpret_cast<Sint16*>(out);
        for (int i = 0; i < bytes / 2; ++i)
            samples[i] = (i / 50) % 2 ? 8000 : -8000;
        pulls.fetch_add(1);
    }, 1);
    ASSERT_GE(id, 0);
    // 8000 / 32767 is about 0.244.
    EXPECT_NEAR(meter.peak(), 8000 / 32767.0f, 0.02f);
    audio_.stop(id);
    int after = pulls.load();
    // Used here for its wait: a few device buffers go by, in which a stream still connected would
    // be pulled again. The callback refers to locals of this test, so it must not run after stop.
    meter.peak();
    EXPECT_EQ(pulls.load(), after);
    EXPECT_EQ(audio_.state(id), AudioState::Unknown);
}

TEST_F(AudioEngineTest, AnEffectStaysDecodedAfterItsLastPlayEnds) {
    // Once decoded, the file is not read again: replaying works after it is gone from disk.
    int id = audio_.play(shortTone_, false, 1);
    ASSERT_GE(id, 0);
    // Waiting for the end makes sure that no playing sound is what keeps the decoded data alive.
    ASSERT_TRUE(waitFor([&] { return audio_.state(id) == AudioState::Unknown; }));
    std::filesystem::remove(shortTone_);
    EXPECT_GE(audio_.play(shortTone_, false, 1), 0);
}

TEST_F(AudioEngineTest, OnlyTheFilesPlayedLastStayDecoded) {
    // One file more than the engine keeps, so exactly one has to be dropped.
    const int n = AudioEngine::kKeptEffects + 1;
    std::vector<std::string> files;
    for (int i = 0; i < n; ++i) {
        files.push_back(tmp_.path("fx" + std::to_string(i) + ".wav"));
        testing_support::writeToneWav(files.back(), 0.05, 0.5);
    }
    // More files than are kept, all playing at once: none is freed while it plays.
    std::vector<int> loops;
    for (const auto& f : files)
        loops.push_back(audio_.play(f, true, 0.01f));
    for (int id : loops)
        EXPECT_EQ(audio_.state(id), AudioState::Playing) << id;
    audio_.stopAll();

    // Played one after another, the first again before the last: the second is the least recent.
    for (int i = 0; i < n - 1; ++i)
        audio_.stop(audio_.play(files[static_cast<std::size_t>(i)], false, 0.01f));
    // Playing file 0 again makes it recent. With room for 3 the order would be 0, 1, 2, 0, 3,
    // which leaves 1 as the oldest and the one dropped.
    audio_.stop(audio_.play(files[0], false, 0.01f));
    audio_.stop(audio_.play(files.back(), false, 0.01f));
    for (const auto& f : files)
        std::filesystem::remove(f);

    testing::internal::CaptureStderr();
    // The files are gone from disk, so only decoded data can still play. The dropped file has to
    // be read again and fails.
    EXPECT_EQ(audio_.play(files[1], false, 1), -1);
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < n; ++i) {
        if (i == 1)
            continue;
        EXPECT_GE(audio_.play(files[static_cast<std::size_t>(i)], false, 0.01f), 0) << i;
    }
}

TEST_F(AudioEngineTest, ANinthOneShotOfAFileStopsTheOldest) {
    std::vector<int> ids;
    // The <= starts one sound more than kVoicesPerFile, which pushes out the first.
    for (int i = 0; i <= AudioEngine::kVoicesPerFile; ++i)
        ids.push_back(audio_.play(tone_, false, 0.01f));
    EXPECT_EQ(audio_.state(ids[0]), AudioState::Unknown);
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(audio_.state(ids[i]), AudioState::Playing) << i;

    // Loops and other files are not counted and not stopped.
    int loop = audio_.play(tone_, true, 0.01f);
    int other = audio_.play(shortTone_, true, 0.01f);
    // ids[1] is now the oldest one-shot left, so this play stops it and nothing else.
    ids.push_back(audio_.play(tone_, false, 0.01f));
    EXPECT_EQ(audio_.state(ids[1]), AudioState::Unknown);
    EXPECT_EQ(audio_.state(ids[2]), AudioState::Playing);
    EXPECT_EQ(audio_.state(loop), AudioState::Playing);
    EXPECT_EQ(audio_.state(other), AudioState::Playing);
}

TEST_F(AudioEngineTest, RepeatedOneShotsOfAFileDoNotAddChannels) {
    // An argument of -1 only asks SDL_mixer for the current number of channels and changes
    // nothing.
    const int before = Mix_AllocateChannels(-1);
    int last = -1;
    for (int i = 0; i < 200; ++i)
        last = audio_.play(tone_, false, 0.01f);
    EXPECT_EQ(audio_.state(last), AudioState::Playing);
    EXPECT_EQ(Mix_AllocateChannels(-1), before);
}
