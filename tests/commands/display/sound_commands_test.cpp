// The sound and music commands on the dummy audio device: effects under ids, the music record, and
// the fades, whose volumes are read off the audio engine at every firing.
#include <cmath>

#include "ReadingFixture.h"
#include "api/HandlerKinds.h"
#include "api/Timer.h"

namespace {

using commandtest::ReadingTest;
using engine::AudioState;

// Scripts start, stop and fade sounds, and the tests compare the records in sounds() with the
// state and volume the audio engine reports. A fade is a repeating timer in the registry, found by
// its kind and advanced by frames(). Records and audio have separate lifetimes: a record can be
// cleared while its audio still fades, so tests take the audio id before they stop anything. The
// expected volume lists follow from one step every 0.05 s, plus one firing for the starting
// volume.
class SoundCommands : public ReadingTest {
protected:
    void SetUp() override {
        ReadingTest::SetUp();
        // The first name is the one scripts pass as 파일명.
        addSound("btn.ogg", "hbx_btn.wav");
        addSound("title.ogg", "hbx_title.wav");
        addSound("story.ogg", "hbx_story.wav");
    }
    // Gives -1 when no record stands under the id, which says nothing about whether its audio
    // still plays.
    int effect(const std::string& id) {
        auto r = sounds().Sounds.find(id);
        return r ? r->audioId : -1;
    }
    int music() { return sounds().BGM ? sounds().BGM->audioId : -1; }

    // The walk does not stop at a match, so with several fades of one kind the last one visited is
    // returned; null means no such fade runs.
    std::shared_ptr<kova::Timer> fade(const std::string& kind) {
        std::shared_ptr<kova::Timer> found;
        api()._regist_.Timers.forEach([&](const std::shared_ptr<kova::Timer>& t) {
            if (t->kind == kind) found = t;
        });
        return found;
    }
    // The audio's volume after every firing of the fade, until it leaves the registry; -1 once the
    // audio is gone.
    std::vector<double> firings(const std::string& kind, int audioId) {
        std::vector<double> out;
        // The shared pointer keeps the timer readable after the registry has dropped it, which the
        // check of playing below relies on.
        auto timer = fade(kind);
        if (!timer) return out;
        EXPECT_EQ(timer->time, 0.05) << kind << ": a step every 0.05 s";
        EXPECT_EQ(timer->rep, true) << kind;
        // The limit of 600 frames, ten seconds, keeps a fade that never ends from hanging the
        // test.
        for (int frame = 0; frame < 60 * 10; ++frame) {
            const double before = timer->count.value_or(0);
            frames(1);
            // A changed count marks a firing. Steps are three frames apart, so looking after every
            // single frame misses none. The volume is pushed before the playing check, so the last
            // firing is recorded too.
            if (timer->count.value_or(0) != before) out.push_back(state(audioId) == AudioState::Unknown ? -1 : volume(audioId));
            if (!timer->playing) break;
        }
        return out;
    }
    static void expectVolumes(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
        // The size check protects the indexing below. A failed ASSERT leaves only this helper, and
        // the calling test goes on.
        ASSERT_EQ(got.size(), want.size()) << what;
        for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-6) << what << " firing " << i + 1;
    }
};

TEST_F(SoundCommands, FadeVolumesPerFiring) {
    struct Case {
        std::string what, play, fadeCall, kind;
        std::vector<double> volumes;
    };
    // Includes both ends, so n steps give n + 1 volumes: 0.5 over 1 s is 20 steps and 21 firings,
    // 0, 0.025 and so on up to 0.5.
    auto ramp = [](double from, double to, int steps) {
        std::vector<double> v;
        for (int k = 0; k <= steps; ++k) v.push_back(from + (to - from) * k / steps);
        return v;
    };
    // 2 s at 0.05 s is 40 steps. The plain ramp would still have 0.0075 at index 39, but by then
    // the sound is gone, so the last two entries are replaced. The 0.2 s case shows the same with
    // 4 steps: 1, 0.75, 0.5, then nothing. 0.33 s is 6.6 steps and rounds up to 7, each 0.1 for a
    // volume of 0.7.
    std::vector<double> fadeOut03 = ramp(0.3, 0, 40);
    fadeOut03[39] = -1;  // the fortieth firing reaches 0 and stops the sound; the last does nothing
    fadeOut03[40] = -1;
    const std::vector<Case> cases = {
        {"효과음 0.5 over 1 s", "", "call 효과음(아이디=\"a\", 파일명=\"btn.ogg\", 볼륨=0.5, 시간=1)", "soundFadeIn",
         ramp(0, 0.5, 20)},
        {"효과음끄기 2 s from 0.3", "call 효과음(아이디=\"a\", 파일명=\"btn.ogg\", 볼륨=0.3)",
         "call 효과음끄기(아이디=\"a\", 시간=2)", "soundFadeOut", fadeOut03},
        {"효과음끄기 0.2 s from 1", "call 효과음(아이디=\"a\", 파일명=\"btn.ogg\")", "call 효과음끄기(아이디=\"a\", 시간=0.2)",
         "soundFadeOut", {1, 0.75, 0.5, -1, -1}},
        {"a 0.33 s fade-in ends at its volume", "", "call 효과음(아이디=\"a\", 파일명=\"btn.ogg\", 볼륨=0.7, 시간=0.33)",
         "soundFadeIn", ramp(0, 0.7, 7)},
    };
    for (const auto& c : cases) {
        if (!c.play.empty()) runBody("  " + c.play + "\n");
        // A fade-in has no record yet and takes its id from the call that follows; the earlier id
        // is the fallback should a fade-out leave no record.
        const int before = effect("a");
        runBody("  " + c.fadeCall + "\n");
        const int audio = effect("a") != -1 ? effect("a") : before;
        ASSERT_NE(audio, -1) << c.what;
        if (c.kind == "soundFadeIn") {
            EXPECT_NEAR(volume(audio), 0, 1e-6) << c.what << ": silent at once";
        }
        expectVolumes(firings(c.kind, audio), c.volumes, c.what);
        // Clears the id so that the next case starts without a sound under it.
        runBody("  call 효과음끄기(아이디=\"a\")\n");
    }
}

TEST_F(SoundCommands, AFadeOutNeverGetsLouder) {
    runBody("  call 효과음(아이디=\"a\", 파일명=\"btn.ogg\", 볼륨=0.3)\n  call 효과음끄기(아이디=\"a\", 시간=1)\n");
    const int audio = effect("a");
    EXPECT_NEAR(volume(audio), 0.3, 1e-6) << "no jump to full volume";
    // Three frames are one step. The first firing plays the starting volume itself, so the limit
    // has to allow 0.3.
    frames(3);
    EXPECT_LT(volume(audio), 0.3 + 1e-6);
    EXPECT_EQ(fade("soundFadeOut")->userdata["id"], "a");
}

// 0.33 s gives 7 steps and 8 firings. The last fade-in volume is compared exactly, as a float, so
// the end must be the requested volume and not a sum of rounded steps.
TEST_F(SoundCommands, MusicFadesEndExactlyAndStop) {
    runBody("  call 배경음(파일명=\"title.ogg\", 볼륨=0.8, 시간=0.33)\n");
    const int audio = music();
    auto in = firings("musicFadeIn", audio);
    ASSERT_FALSE(in.empty());
    EXPECT_EQ(in.back(), 0.8f);
    EXPECT_EQ(sounds().BGM->volume, 0.8);
    runBody("  call 배경음끄기(시간=0.33)\n");
    EXPECT_FALSE(sounds().BGM) << "the record is cleared at once";
    // The id saved earlier is needed here, since music() gives -1 once the record is cleared.
    auto out = firings("musicFadeOut", audio);
    ASSERT_EQ(out.size(), 8u);
    EXPECT_EQ(out[6], -1) << "the seventh firing reaches 0 and stops the music";
    // Stops at the first -1, because from there on no volume exists to compare.
    for (std::size_t i = 0; i + 1 < out.size() && out[i] >= 0; ++i) EXPECT_LE(out[i], 0.8f);
}

TEST_F(SoundCommands, TwoEffectsUnderOneIdStopTheFirst) {
    // Looping keeps the first sound from running out by itself, so its end can only come from the
    // second call.
    runBody("  call 효과음(아이디=\"a\", 파일명=\"btn.ogg\", 반복=\"예\")\n");
    const int first = effect("a");
    runBody("  call 효과음(아이디=\"a\", 파일명=\"story.ogg\")\n");
    EXPECT_EQ(state(first), AudioState::Unknown);
    EXPECT_EQ(state(effect("a")), AudioState::Playing);
    EXPECT_EQ(sounds().Sounds.find("a")->file, "story.ogg");
}

TEST_F(SoundCommands, AnEffectWithoutAnIdShowsTheMessageAndPlaysNothing) {
    runBody("  call 효과음(파일명=\"btn.ogg\")\n");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "[테스트] 효과음의 아이디가 지정되지 않았습니다. \n파일명 : btn.ogg");
    EXPECT_TRUE(sounds().Sounds.empty());
}

// The same unreadable volume has two meanings: 0 for an effect, 1 for music.
TEST_F(SoundCommands, VolumeOfLettersPlaysAnEffectSilentlyAndMusicAtOne) {
    runBody("  call 효과음(아이디=\"a\", 파일명=\"btn.ogg\", 볼륨=\"크게\")\n  call 배경음(파일명=\"title.ogg\", 볼륨=\"크게\")\n");
    EXPECT_EQ(volume(effect("a")), 0);
    EXPECT_EQ(sounds().BGM->volume, 1);
    EXPECT_EQ(volume(music()), 1);
}

TEST_F(SoundCommands, StoppingMusicWithAFadeLetsTheNextMusicPlayAtOnce) {
    runBody("  call 배경음(파일명=\"title.ogg\")\n");
    const int title = music();
    runBody("  call 배경음끄기(시간=1)\n  call 배경음(파일명=\"story.ogg\", 볼륨=0.6)\n");
    const int story = music();
    EXPECT_NE(story, title);
    EXPECT_EQ(sounds().BGM->file, "story.ogg");
    // Half of the 1 s fade. The tolerance of 0.06 is a little more than one step of 0.05. After 40
    // more frames the fade is over and only the old music has ended.
    frames(30);
    EXPECT_EQ(state(title), AudioState::Playing);
    EXPECT_NEAR(volume(title), 0.5, 0.06);
    EXPECT_NEAR(volume(story), 0.6, 1e-6);
    frames(40);
    EXPECT_EQ(state(title), AudioState::Unknown);
    EXPECT_EQ(state(story), AudioState::Playing);
    EXPECT_NEAR(volume(story), 0.6, 1e-6);
}

// An empty name keeps the current music and fades it from silence to the new volume: 2 s is 40
// steps, so index 20 is half of 0.4.
TEST_F(SoundCommands, AnEmptyNameFadesTheCurrentMusicInAndWithoutMusicStartsNoFade) {
    runBody("  call 배경음(파일명=\"\", 시간=1)\n");
    EXPECT_FALSE(fade("musicFadeIn")) << "no music to fade";
    runBody("  call 배경음(파일명=\"title.ogg\")\n");
    const int title = music();
    runBody("  call 배경음(파일명=\"\", 볼륨=0.4, 시간=2)\n");
    EXPECT_EQ(music(), title) << "the music goes on";
    EXPECT_NEAR(volume(title), 0, 1e-6);
    const auto in = firings("musicFadeIn", title);
    ASSERT_EQ(in.size(), 41u);
    EXPECT_NEAR(in[20], 0.2, 1e-6);
    EXPECT_NEAR(in.back(), 0.4, 1e-6);
    EXPECT_EQ(sounds().BGM->volume, 0.4);
}

// The record keeps 2 as given while the engine plays at 1; letters put the record back to 1.
TEST_F(SoundCommands, MusicVolumeIsKeptUnclampedAndPlayedClamped) {
    runBody("  call 배경음(파일명=\"title.ogg\")\n  call 배경음볼륨(볼륨=2)\n");
    EXPECT_EQ(sounds().BGM->volume, 2);
    EXPECT_EQ(volume(music()), 1);
    runBody("  call 배경음볼륨(볼륨=\"조용히\")\n");
    EXPECT_EQ(sounds().BGM->volume, 1);
}

TEST_F(SoundCommands, AFileThatCannotBeFoundPlaysNothingAndStartsNoFade) {
    runBody("  call 효과음(아이디=\"a\", 파일명=\"없는.ogg\", 시간=1)\n  call 배경음(파일명=\"title.ogg\")\n"
            "  call 배경음(파일명=\"없는.ogg\", 시간=1)\n");
    EXPECT_FALSE(sounds().Sounds.contains("a"));
    EXPECT_FALSE(fade("soundFadeIn"));
    EXPECT_FALSE(sounds().BGM) << "the earlier music stopped all the same";
    EXPECT_FALSE(fade("musicFadeIn"));
    // Music started right after plays at its own volume: no fade of the missing file reaches it.
    runBody("  call 배경음(파일명=\"story.ogg\", 볼륨=0.6)\n");
    // Looks after every frame, so a stray fade step is caught whichever frame it falls on.
    for (int frame = 0; frame < 30; ++frame) {
        frames(1);
        EXPECT_NEAR(volume(music()), 0.6, 1e-6) << "frame " << frame;
    }
    EXPECT_EQ(sounds().BGM->volume, 0.6);
}

TEST_F(SoundCommands, StopsWithoutSoundDoNothing) {
    runBody("  call 효과음끄기(아이디=\"없음\", 시간=1)\n  call 배경음끄기(시간=1)\n  call 배경음볼륨(볼륨=0.5)\n");
    EXPECT_TRUE(printed.empty());
    EXPECT_FALSE(fade("soundFadeOut"));
    EXPECT_FALSE(fade("musicFadeOut"));
}

TEST_F(SoundCommands, AMusicFadeOutRebuiltFromASaveTouchesNothing) {
    runBody("  call 배경음(파일명=\"story.ogg\")\n");
    const int current = music();
    // A fade-out saved in an earlier run whose audio id now names the current music.
    kova::TimerRecord saved;
    saved.id = "AUTO_1";
    saved.time = vm::Value(0.05);
    saved.loop = true;
    saved.count = 21;
    // From 1.0 in steps of 0.05 the fade needs about 20 firings; 90 frames give time for 30, so it
    // runs out while the music bearing its sid plays on at full volume.
    saved.userdata = {{"v", 1.0}, {"step", 0.05}, {"sid", current}};
    auto rebuilt = api().handlerKinds().restoreTimer(kova::HandlerDescriptor{"musicFadeOut"}, saved);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    frames(90);
    EXPECT_EQ(state(current), AudioState::Playing);
    EXPECT_EQ(volume(current), 1);
    EXPECT_FALSE(rebuilt.value->playing) << "it ran out";
}

TEST_F(SoundCommands, AnEffectFadeRebuiltFromASaveGoesOnFromItsState) {
    runBody("  call 효과음(아이디=\"a\", 파일명=\"btn.ogg\")\n");
    kova::TimerRecord saved;
    saved.id = "AUTO_2";
    saved.time = vm::Value(0.05);
    saved.loop = true;
    saved.count = 3;
    // The saved v drives the volume, not the 1 the effect plays at: the first firing sets 0.4, the
    // second uses up the remaining 0.2 and stops the sound, the third only ends the timer. The
    // effect is found through its id, so it has to be playing under "a" beforehand.
    saved.userdata = {{"v", 0.4}, {"step", 0.2}, {"id", "a"}};
    auto rebuilt = api().handlerKinds().restoreTimer(kova::HandlerDescriptor{"soundFadeOut"}, saved);
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.error;
    const int audio = effect("a");
    expectVolumes(firings("soundFadeOut", audio), {0.4, -1, -1}, "restored fade-out");
    EXPECT_FALSE(sounds().Sounds.contains("a"));
}

}  // namespace
