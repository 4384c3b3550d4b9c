// Sound effects: where the file comes from, the registry of records, stopping, volume, generated ids.
#include "LogCapture.h"
#include "SoundFixture.h"
#include "engine/platform/FileUtils.h"
#include "native_display/TestZip.h"

namespace {

using apitest::SoundTest;
using engine::AudioState;
using kova::SoundRecord;
using testing_support::LogCapture;

// Each test starts with btn.ogg listed and its file hbx_btn.wav in place. Tests play and stop
// through sounds_ and then look from two sides: record(id) tells what the registry holds,
// state(audioId) what the audio engine is doing. The two can differ, so most tests check both.
// listOnly adds a name to the list without a file behind it.
class SoundEffects : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        addSound("btn.ogg", "hbx_btn.wav");
    }
};

TEST_F(SoundEffects, APlayIsRegisteredWithItsRecord) {
    sounds_->PlaySound("sye", "btn.ogg", true, 0.5);
    auto r = record("sye");
    ASSERT_NE(r, nullptr);
    // A registered record alone does not prove a sound; -1 marks a play that failed.
    EXPECT_GE(r->audioId, 0);
    EXPECT_EQ(state(r->audioId), AudioState::Playing);
    // The record lists the file before the id, the reverse of the order of PlaySound's arguments.
    // The audio id differs from run to run and is therefore spliced in.
    EXPECT_EQ(r->toJson(), nlohmann::json::parse(R"([)" + std::to_string(r->audioId) + R"(, "btn.ogg", "sye", true, 0.5])"));
}

TEST_F(SoundEffects, ANameWithNoFileToPlayRegistersNothing) {
    listOnly("gone.ogg", "hbx_gone.wav");  // listed, but neither on disk nor in an archive
    // An empty name, one not in the list, one listed without a file, and a path that climbs
    // towards the file of btn.ogg: sounds are found by listed name, not by path.
    for (const char* name : {"", "unlisted.ogg", "gone.ogg", "../sound/hbx_btn.wav"}) {
        sounds_->PlaySound("s", name, false, 1);
        EXPECT_EQ(record("s"), nullptr) << name;
    }
}

TEST_F(SoundEffects, AFileNotOnDiskIsPlayedFromTheArchivesCopy) {
    listOnly("zipped.ogg", "hbx_zipped.wav");
    // The tone is written under a name that no listed sound uses, so the play below cannot find it
    // on disk and has to take the archive's copy.
    const std::string tone = writable_.path("tone.wav");
    testing_support::writeToneWav(tone, 2.0);
    const std::string bytes = *engine::FileUtils::readFile(tone);
    const std::string zip = root_.path("sounds.zip");
    ASSERT_TRUE(nativetest::writeZip(zip, {{"sound/hbx_zipped.wav", {bytes.begin(), bytes.end()}}}, "pw"));
    api().FindZip = {zip};
    // Has to match the password the archive was written with.
    api().password = "pw";

    sounds_->PlaySound("z", "zipped.ogg", false, 1);
    ASSERT_NE(record("z"), nullptr);
    // The record keeps the name that was asked for, not the place the bytes came from.
    EXPECT_EQ(record("z")->file, "zipped.ogg");
    EXPECT_EQ(state(record("z")->audioId), AudioState::Playing);
    sounds_->PlayBGM("zipped.ogg", true, 1);
    ASSERT_TRUE(sounds_->BGM);
    EXPECT_EQ(state(sounds_->BGM->audioId), AudioState::Playing);

    // Listed, but in no archive either.
    listOnly("nowhere.ogg", "hbx_nowhere.wav");
    sounds_->PlaySound("n", "nowhere.ogg", false, 1);
    EXPECT_EQ(record("n"), nullptr);
}

TEST_F(SoundEffects, AFileTheEngineCannotPlayIsTriedAgainInTheWritableFolder) {
    addSound("dl.ogg", "hbx_dl.wav");
    // The file exists but holds 3000 bytes of plain text, so finding it succeeds and playing it
    // fails. That failure is what leads on to the writable folder.
    testing_support::writeText(write(root_.root(), "hbx_dl.wav"), std::string(3000, 'x'));
    testing_support::writeToneWav(write(writable_.root(), "hbx_dl.wav"), 2.0);
    LogCapture log;
    sounds_->PlaySound("d", "dl.ogg", false, 1);
    ASSERT_NE(record("d"), nullptr);
    EXPECT_GE(record("d")->audioId, 0);
    EXPECT_EQ(state(record("d")->audioId), AudioState::Playing);
    EXPECT_TRUE(log.contains(root_.path("sound/hbx_dl.wav"))) << "the first attempt failed";

    // Neither plays: registered with -1.
    listOnly("bad.ogg", "hbx_bad.wav");
    testing_support::writeText(write(root_.root(), "hbx_bad.wav"), std::string(3000, 'x'));
    sounds_->PlaySound("d2", "bad.ogg", false, 1);
    ASSERT_NE(record("d2"), nullptr);
    // A file that was found but cannot be played still gets an entry, unlike a name with no file
    // at all.
    EXPECT_EQ(record("d2")->audioId, -1);
}

TEST_F(SoundEffects, ASecondPlayUnderAnIdReplacesTheEntryAndTheFirstPlaysOn) {
    sounds_->PlaySound("type", "btn.ogg", false, 1);
    // The number is copied out because the next play replaces the record. Afterwards the first
    // sound is no longer reachable by its id, just by this number.
    const int first = record("type")->audioId;
    sounds_->PlaySound("type", "btn.ogg", false, 0.5);
    const int second = record("type")->audioId;
    EXPECT_NE(first, second);
    EXPECT_EQ(record("type")->volume, 0.5);
    EXPECT_EQ(sounds_->Sounds.size(), 1u);
    sounds_->StopSound("type");
    // Unknown is what the engine reports for a sound that has been stopped.
    EXPECT_EQ(state(second), AudioState::Unknown);
    EXPECT_EQ(state(first), AudioState::Playing);
    EXPECT_EQ(record("type"), nullptr);
}

TEST_F(SoundEffects, StopTakesAnAudioIdOnlyFromANumber) {
    sounds_->PlayBGM("btn.ogg", true, 1);
    const int music = sounds_->BGM->audioId;
    ASSERT_GE(music, 0);
    // A text that reads as the music's audio id, registered under no sound, does nothing.
    sounds_->StopSound(vm::numberText(music));
    EXPECT_EQ(state(music), AudioState::Playing);
    // Neither a boolean nor an empty value counts as a number, so neither may be turned into an
    // audio id and stop the music.
    sounds_->StopSound(true);
    sounds_->StopSound(vm::Value());
    EXPECT_EQ(state(music), AudioState::Playing);
    sounds_->StopSound(static_cast<double>(music));
    EXPECT_EQ(state(music), AudioState::Unknown);

    // A number that is a registered id stops that sound, not the audio of that number.
    sounds_->PlayBGM("btn.ogg", true, 1);
    const int again = sounds_->BGM->audioId;
    // Registers the effect under the music's number written as text. If the music is 5 and the
    // effect 6, StopSound(5) looks up "5" first and stops 6, leaving 5 playing.
    sounds_->PlaySound(vm::numberText(again), "btn.ogg", true, 1);
    const int effect = record(vm::numberText(again))->audioId;
    sounds_->StopSound(static_cast<double>(again));
    EXPECT_EQ(state(effect), AudioState::Unknown);
    EXPECT_EQ(state(again), AudioState::Playing);
}

TEST_F(SoundEffects, VolumeOfASoundIsClampedAndLeavesItsRecord) {
    testing_support::OutputMeter meter;
    sounds_->PlaySound("s", "btn.ogg", true, 0.5);
    const int audioId = record("s")->audioId;
    // The tone peaks at about 0.5 at full volume, so a volume of 0.5 gives 0.25.
    EXPECT_NEAR(meter.peak(), 0.25f, 0.03f);
    // 1.5 is held to 1, which gives the full 0.5, and -0.2 is held to 0, which gives silence. The
    // record keeps the volume of the play throughout.
    sounds_->SoundVolume(1.5, "s");
    EXPECT_NEAR(meter.peak(), 0.5f, 0.03f);
    sounds_->SoundVolume(-0.2, "s");
    EXPECT_LT(meter.peak(), 0.01f);
    EXPECT_EQ(record("s")->volume, 0.5);

    // By audio id only when the id is a number.
    sounds_->SoundVolume(1, vm::numberText(audioId));
    // The number as text is looked up as a sound id and finds none, so the silence set before
    // remains.
    EXPECT_LT(meter.peak(), 0.01f);
    sounds_->SoundVolume(1, static_cast<double>(audioId));
    EXPECT_NEAR(meter.peak(), 0.5f, 0.03f);

    // Without an id and without music: nothing.
    sounds_->SoundVolume(0);
    EXPECT_NEAR(meter.peak(), 0.5f, 0.03f);
    EXPECT_FALSE(sounds_->BGM);
}

TEST_F(SoundEffects, ClearSoundStopsEveryEffectAndLeavesTheMusic) {
    sounds_->PlayBGM("btn.ogg", true, 1);
    sounds_->PlaySound("a", "btn.ogg", true, 1);
    sounds_->PlaySound("b", "btn.ogg", true, 1);
    // Copied before Clear, which empties the registry.
    const int a = record("a")->audioId, b = record("b")->audioId;
    api().Clear();  // through the hook
    EXPECT_TRUE(sounds_->Sounds.empty());
    EXPECT_EQ(state(a), AudioState::Unknown);
    EXPECT_EQ(state(b), AudioState::Unknown);
    ASSERT_TRUE(sounds_->BGM);
    EXPECT_EQ(state(sounds_->BGM->audioId), AudioState::Playing);

    // Destroying the sounds object has to take its hook out of the api, or the Clear that follows
    // would call into an object that is gone.
    sounds_.reset();
    EXPECT_FALSE(static_cast<bool>(api().hooks.clearSound));
    api().Clear();
}

TEST_F(SoundEffects, SoundIdsAreTakenForGeneratedIds) {
    const std::string first = "AUTO_" + std::to_string(static_cast<long long>(clock_));
    sounds_->PlaySound(first, "btn.ogg", false, 1);
    EXPECT_EQ(api().GetUUID(), first + "0");

    // An empty id takes a generated one, each play its own.
    sounds_->PlaySound("", "btn.ogg", false, 1);
    sounds_->PlaySound("", "btn.ogg", false, 1);
    // Three entries mean that the two plays with an empty id did not replace each other. The loop
    // below checks that every id starts with the generated text.
    EXPECT_EQ(sounds_->Sounds.size(), 3u);
    for (const auto& r : sounds_->Sounds.values()) EXPECT_EQ(r->id.rfind(first, 0), 0u) << r->id;

    // Beside another registry's test; each removes only its own.
    clock_ += 1;
    const std::string next = "AUTO_" + std::to_string(static_cast<long long>(clock_));
    // The base id is taken by a sound and the one ending in 0 by this test alone, so GetUUID
    // arrives at 1 only if it asks both.
    api().hooks.idTakenIn["other"] = [&](std::string_view id) { return id == next + "0"; };
    sounds_->PlaySound(next, "btn.ogg", false, 1);
    EXPECT_EQ(api().GetUUID(), next + "1");
    sounds_.reset();
    EXPECT_EQ(api().hooks.idTakenIn.count("Sounds"), 0u);
    EXPECT_EQ(api().hooks.idTakenIn.count("other"), 1u);
}

TEST(SoundRecords, ListsInFieldOrderReadBack) {
    const SoundRecord s{7, "btn.ogg", "sye", false, 0.25};
    EXPECT_EQ(s.toJson(), nlohmann::json::parse(R"([7, "btn.ogg", "sye", false, 0.25])"));
    auto back = SoundRecord::fromJson(s.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->toJson(), s.toJson());

    // A volume above 1 and an audio id of -1 are stored and read back unchanged; the record itself
    // does no clamping.
    const kova::BgmRecord m{"bgm/title.ogg", true, 1.5, -1};
    EXPECT_EQ(m.toJson(), nlohmann::json::parse(R"(["bgm/title.ogg", true, 1.5, -1])"));
    auto bgm = kova::BgmRecord::fromJson(m.toJson());
    ASSERT_TRUE(bgm);
    EXPECT_EQ(bgm->toJson(), m.toJson());

    // One field short, an audio id as text, an audio id with a fraction, and an object in place of
    // a list.
    for (const char* bad : {R"([7, "btn.ogg", "sye", false])", R"(["7", "btn.ogg", "sye", false, 1])",
                            R"([7.5, "btn.ogg", "sye", false, 1])", R"({"audioId": 7})"})
        EXPECT_FALSE(SoundRecord::fromJson(nlohmann::json::parse(bad))) << bad;
    // The loop field has to be a real boolean; 1 does not pass for true.
    EXPECT_FALSE(kova::BgmRecord::fromJson(nlohmann::json::parse(R"(["a.ogg", 1, 1, 0])")));
}

}  // namespace
