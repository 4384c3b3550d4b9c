// Background music: its record, replacement, names that give no file, its volume, stopping.
#include "SoundFixture.h"

namespace {

using apitest::SoundTest;
using engine::AudioState;

// These tests play, replace and stop music on the sounds_ registry, then compare its BGM record
// with what the audio engine says about the same audioId. The setup maps two sound names to wav
// files, so a test can swap one piece for the other. The volume test also measures the peak of the
// real output, because the recorded volume and the applied one may differ.
class Music : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        addSound("title.ogg", "hbx_title.wav");
        addSound("story.ogg", "hbx_story.wav");
    }
    // -1 means either no record or a record whose audio did not start, so tests that must tell
    // them apart look at BGM itself.
    int music() const { return sounds_->BGM ? sounds_->BGM->audioId : -1; }
};

TEST_F(Music, PlayRecordsTheMusicAndReplacesTheOldOne) {
    sounds_->PlayBGM("title.ogg", true, 0.8);
    ASSERT_TRUE(sounds_->BGM);
    const int title = music();
    // The id is only known at run time, so it is spliced into the expected JSON text.
    EXPECT_EQ(sounds_->BGM->toJson(), nlohmann::json::parse(R"(["title.ogg", true, 0.8, )" + std::to_string(title) + "]"));
    EXPECT_EQ(state(title), AudioState::Playing);
    EXPECT_TRUE(sounds_->Sounds.empty());

    sounds_->PlayBGM("story.ogg", false, 1);
    // The old id was copied before the second call, since PlayBGM puts a new record in BGM.
    EXPECT_EQ(state(title), AudioState::Unknown);
    EXPECT_EQ(sounds_->BGM->file, "story.ogg");
    EXPECT_EQ(state(music()), AudioState::Playing);
}

TEST_F(Music, AnEmptyNameKeepsTheMusicAndANameWithNoFileStopsIt) {
    sounds_->PlayBGM("title.ogg", true, 1);
    const int title = music();
    // An empty name changes nothing, while a name without a file still ends the music that was
    // playing.
    sounds_->PlayBGM("", true, 1);
    EXPECT_EQ(music(), title);
    EXPECT_EQ(state(title), AudioState::Playing);

    sounds_->PlayBGM("unlisted.ogg", true, 1);
    EXPECT_FALSE(sounds_->BGM);
    EXPECT_EQ(state(title), AudioState::Unknown);
}

TEST_F(Music, MusicGetsOneAttemptOnly) {
    addSound("dl.ogg", "hbx_dl.wav");
    // One copy is 3000 bytes of text and the other a real tone. An id of -1 shows that the good
    // copy is not tried after the bad one, yet the record is kept.
    testing_support::writeText(write(root_.root(), "hbx_dl.wav"), std::string(3000, 'x'));
    testing_support::writeToneWav(write(writable_.root(), "hbx_dl.wav"), 2.0);
    sounds_->PlayBGM("dl.ogg", true, 1);
    ASSERT_TRUE(sounds_->BGM);
    EXPECT_EQ(sounds_->BGM->audioId, -1);
    EXPECT_EQ(sounds_->BGM->file, "dl.ogg");
}

TEST_F(Music, VolumeIsRecordedAsGivenAndClampedOnTheAudio) {
    testing_support::OutputMeter meter;
    sounds_->PlayBGM("title.ogg", true, 0.5);
    EXPECT_NEAR(meter.peak(), 0.25f, 0.04f);
    // Volume 0.5 gave a peak near 0.25, so full volume gives 0.5. Without the clamp, 1.5 would
    // give about 0.75.
    sounds_->SoundVolume(1.5);
    EXPECT_EQ(sounds_->BGM->volume, 1.5);
    EXPECT_NEAR(meter.peak(), 0.5f, 0.04f);
    sounds_->SoundVolume(-0.2);
    EXPECT_EQ(sounds_->BGM->volume, -0.2);
    EXPECT_LT(meter.peak(), 0.01f);
    // Full volume comes first, so the silence measured next is due to NaN and not left over from
    // -0.2.
    sounds_->SoundVolume(1);
    sounds_->SoundVolume(std::nan(""));  // no number: silent
    EXPECT_LT(meter.peak(), 0.01f);
}

TEST_F(Music, StopEndsTheMusicAndItsRecord) {
    sounds_->StopBGM();  // none playing
    sounds_->PlayBGM("title.ogg", true, 1);
    const int title = music();
    sounds_->StopBGM();
    EXPECT_FALSE(sounds_->BGM);
    EXPECT_EQ(state(title), AudioState::Unknown);
    sounds_->SoundVolume(1);  // no music: nothing
    EXPECT_FALSE(sounds_->BGM);
}

TEST_F(Music, WithoutAnAudioEngineTheRecordsStayAndTheAudioIdIsMinusOne) {
    // The registry goes before the Api it was set up with is replaced.
    sounds_.reset();
    api_ = std::make_unique<kova::Api>(kova::Platform{*director_, scheduler_, *files_, [this] { return clock_; }});
    addSound("title.ogg", "hbx_title.wav");
    kova::SoundRegistry silent(api());
    silent.PlayBGM("title.ogg", true, 1);
    silent.PlaySound("s", "title.ogg", false, 1);
    ASSERT_TRUE(silent.BGM);
    EXPECT_EQ(silent.BGM->audioId, -1);
    ASSERT_NE(silent.Sounds.find("s"), nullptr);
    EXPECT_EQ(silent.Sounds.find("s")->audioId, -1);
    // Stopping and changing the volume must also cope with records whose id is -1.
    silent.StopSound("s");
    silent.SoundVolume(0.5);
    silent.StopBGM();
    EXPECT_TRUE(silent.Sounds.empty());
}

}  // namespace
