// The gallery after the ending ("$gameend" 1) and the hidden slot ("$endfun" 1) played on the packed
// game from the title by the real player: the CG viewer, both replay entries and the scenes they
// lead to, each back to a working title.
#include "HeadlessPlay.h"

namespace {

using namespace screentest;

// Tap points in screen coordinates. The gallery's close button and the panel's closing tap lie at
// different places, so a script has to use the one that matches the level it is leaving.
constexpr Spot kGalleryCg{350, 520}, kGalleryScene{870, 520}, kGalleryClose{75, 100}, kPanelClose{640, 260};
constexpr Spot kTitleBlogLogo{1039, 137};  // a title button the gallery's own do not cover
// The thumb points serve both panels: pictures in the CG viewer, replay entries in the scene
// panel. The centre point shrinks a grown picture, taps on the credits video and leaves the Easter
// scene.
constexpr Spot kThumb1{270, 470}, kThumb2{640, 470}, kCentre{640, 360};
constexpr const char* kTitleMusic = "Rabbit's Christmas.mp3";

// Writes the saved variables before the game is played, so the gallery can be entered straight
// from the title without running the story first.
class GalleryPlayed : public SharedGame {
protected:
    void SetUp() override {
        SharedGame::SetUp();
        writeWritable("UserDefault.data",
                      R"({"$firststart": 1, "$gameend": 1, "$bgm": 1, "$se": 1, "$text": 0.02, "$automode": 50})");
    }
    // Where the title stands in the thread that runs it: its own thread from the start-up, or nested
    // in the thread of a scene that ran it again by its logical name.
    static int titleInstruction(const json& d) {
        const std::string title = packagedScene("메인.hbx");
        for (const auto& t : d["threads"]) {
            // A thread without frames has no last element to read, so it is passed over before
            // back() is called.
            if (t["frames"].empty()) continue;
            const json& inner = t["frames"].back();
            // Just the innermost frame counts: a title that has called something else still on top
            // of it is not found. Either form of the name is accepted.
            if (inner["macro"] == title || inner["macro"] == "메인.hbx") return inner["instruction"].get<int>();
        }
        // No instruction has the number -1, so a missing title fails the comparison with 71
        // instead of crashing the test.
        return -1;
    }
    // Gives the first component of the scale. A missing node or a field that is not an array gives
    // -1, which is near neither 0.25 nor 1, so the caller's check fails.
    static double scale(const json& d, const std::string& id) {
        json s = field(d, id, "scale");
        return s.is_array() ? s[0].get<double>() : -1;
    }
};

TEST_F(GalleryPlayed, TheCgViewerGrowsAndShrinksItsPicturesAndClosesBackToATitleStillPlaying) {
    // The whole visit is scripted ahead as taps and dumps timed from the moment the title's
    // buttons are ready. The checks below read the dumps after the run, so they can't influence
    // what happens in it.
    const double at = kTitleButtonsReady;
    Script s;
    s.tap(at, kTitleGallery).add(at + 0.7, "dump", "root.json");
    // The logo is tapped while the gallery lies over it, and the dump half a second later would
    // show what a stray answer had started.
    s.tap(at + 0.9, kTitleBlogLogo).add(at + 1.4, "dump", "dead.json");
    s.tap(at + 1.5, kGalleryCg).add(at + 2, "dump", "panel.json");
    // The second tap follows 0.1 s after the first, while the first picture is still growing. The
    // dump waits another half second for the growth to finish.
    s.tap(at + 2.2, kThumb1).tap(at + 2.3, kThumb2).add(at + 2.8, "dump", "full.json");
    s.tap(at + 3, kCentre).add(at + 3.5, "dump", "shrunk.json");
    s.tap(at + 3.7, kPanelClose).add(at + 4.2, "dump", "back.json");
    s.tap(at + 4.4, kGalleryClose).add(at + 5, "dump", "closed.json");
    s.tap(at + 5.2, kTitleGallery).add(at + 5.8, "dump", "again.json");
    // The run lasts 0.2 s beyond the last dump at 5.8, so that dump is written before the player
    // stops.
    PlayRun r = play(at + 6, s);
    ASSERT_EQ(r.status, 0) << r.out;

    json root = dump("root.json");
    for (const char* id : {"galbackground", "galclose", "galcg", "galscene", "galtouchblock"})
        EXPECT_TRUE(node(root, id)) << id << "\n" << r.out;
    json dead = dump("dead.json");
    // the title's buttons do not answer under the gallery
    EXPECT_EQ(dead["threads"].dump().find("blog"), std::string::npos) << dead["threads"].dump();
    for (const auto& n : dead["nodes"]) EXPECT_FALSE(n["id"].get<std::string>().starts_with("blog")) << n.dump();
    // Instruction 71 is where the title stands with its buttons up. The same number is expected
    // after the gallery closes and after a scene has returned to the title.
    EXPECT_EQ(titleInstruction(dead), 71);
    EXPECT_EQ(musicFile(dead), kTitleMusic);
    // $main is 1 while the title runs. The replayed story and the Easter scene are checked for 0.
    EXPECT_EQ(variable(dead, "$main"), 1);

    json panel = dump("panel.json");
    for (const char* id : {"galpan1", "galpan2", "galpan3"}) EXPECT_NEAR(scale(panel, id), 0.25, 1e-6) << id;
    // With the panel open the close button is connected to another name, and back.json checks that
    // the first one is restored.
    EXPECT_EQ(field(panel, "galclose", "connect"), "galclose2");

    json full = dump("full.json");
    EXPECT_NEAR(scale(full, "galpan1"), 1.0, 1e-6);
    EXPECT_EQ(field(full, "galpan1", "x"), 640);
    EXPECT_EQ(field(full, "galpan1", "y"), 360);
    // The two neighbours are gone while one picture is full size, and shrinking has to bring all
    // three back at a quarter.
    EXPECT_FALSE(node(full, "galpan2")) << "a tap while it grows does nothing";
    EXPECT_FALSE(node(full, "galpan3"));

    json shrunk = dump("shrunk.json");
    for (const char* id : {"galpan1", "galpan2", "galpan3"}) EXPECT_NEAR(scale(shrunk, id), 0.25, 1e-6) << id;

    json back = dump("back.json");
    // Closing the panel leaves one level only: its nodes are gone while the gallery's own buttons
    // remain.
    EXPECT_FALSE(node(back, "galpan"));
    EXPECT_FALSE(node(back, "galpan1"));
    EXPECT_EQ(field(back, "galclose", "connect"), "galclose");
    EXPECT_TRUE(node(back, "galcg"));

    json closed = dump("closed.json");
    for (const char* id : {"galbackground", "galclose", "galcg", "galscene", "galtouchblock"})
        EXPECT_FALSE(node(closed, id)) << id;
    EXPECT_EQ(musicFile(closed), kTitleMusic) << "the title's music plays on";
    EXPECT_EQ(titleInstruction(closed), 71);
    EXPECT_TRUE(node(dump("again.json"), "galcg")) << "the title's gallery button answers again";
}

TEST_F(GalleryPlayed, TheMainStoryReplayRunsTheStoryFromItsFirstInstruction) {
    const double at = kTitleButtonsReady;
    Script s;
    s.tap(at, kTitleGallery).tap(at + 0.7, kGalleryScene).add(at + 1.2, "dump", "panel.json");
    // The dump comes just 0.1 s after the tap, so the story is caught before it has moved far.
    s.tap(at + 1.4, kThumb1).add(at + 1.5, "dump", "started.json");
    PlayRun r = play(at + 1.6, s);
    ASSERT_EQ(r.status, 0) << r.out;
    json panel = dump("panel.json");
    EXPECT_EQ(text(panel, "galpan1text"), "본편");
    EXPECT_EQ(text(panel, "galpan2text"), "엔딩 크레딧");
    json started = dump("started.json");
    // A small range is accepted instead of one exact number, since the dump may fall on any of the
    // first steps.
    const int instruction = storyInstruction(started);
    EXPECT_GE(instruction, 1) << innermost(started);
    EXPECT_LE(instruction, 4) << "the story stands at its first steps";
    EXPECT_EQ(variable(started, "$main"), 0);
    EXPECT_TRUE(started["music"].is_null()) << "the music stopped at once";
    // Nothing of the gallery may stay over the story, its touch blocks included.
    for (const char* id : {"galbackground", "galpan", "galtouchblock", "galtouchblock_"}) EXPECT_FALSE(node(started, id)) << id;
}

TEST_F(GalleryPlayed, TheCreditsReplayPlaysItsVideoThenReturnsToATitleWithItsGalleryButton) {
    const double at = kTitleButtonsReady;
    Script s;
    s.tap(at, kTitleGallery).tap(at + 0.7, kGalleryScene).tap(at + 1.4, kThumb2).add(at + 2.5, "dump", "video.json");
    // This tap comes 2.1 s after the entry was chosen (3.5 - 1.4), within the five seconds in
    // which taps are ignored. The next one, 5.6 s after it, ends the video.
    s.tap(at + 3.5, kCentre).add(at + 4, "dump", "early.json");
    s.tap(at + 7, kCentre).add(at + 7.5, "dump", "ended.json");
    // The title runs again from its start after the video, so the script allows the full waiting
    // time for its buttons once more, plus half a second.
    const double title = at + 7 + kTitleButtonsReady + 0.5;
    s.add(title, "dump", "title.json").tap(title + 0.1, kTitleGallery).add(title + 0.8, "dump", "gallery.json");
    PlayRun r = play(title + 1, s);
    ASSERT_EQ(r.status, 0) << r.out;
    json video = dump("video.json");
    EXPECT_TRUE(node(video, "ed")) << r.out;
    EXPECT_EQ(musicFile(video), "ed.mp3");
    EXPECT_TRUE(node(dump("early.json"), "ed")) << "a tap in the first five seconds does not end it";
    EXPECT_FALSE(node(dump("ended.json"), "ed"));
    json t = dump("title.json");
    EXPECT_EQ(titleInstruction(t), 71) << t["threads"].dump();
    // The picture and the connected name together show that the title has put up its gallery
    // button, and the last dump proves that it answers.
    EXPECT_EQ(picture(t, "mainbtn3"), "startimage/btn5.png");
    EXPECT_EQ(field(t, "mainbtn3", "connect"), "CG");
    EXPECT_TRUE(node(dump("gallery.json"), "galcg"));
}

TEST_F(GalleryPlayed, TheHiddenSlotOfTheLoadScreenLeadsToTheEasterSceneAndATapThereToTheTitle) {
    // Uses the same file name as SetUp and must come before play. This run has $endfun but no
    // $gameend.
    writeWritable("UserDefault.data", R"({"$firststart": 1, "$endfun": 1, "$bgm": 1, "$se": 1, "$text": 0.02})");
    const double at = kTitleButtonsReady;
    Script s;
    // One tap on the up button from the load screen's opening page reaches the hidden slot, where
    // $pagefun is 0.
    s.tap(at, kTitleLoad).tap(at + 0.8, kSlotUp).add(at + 1.3, "dump", "hidden.json");
    s.tap(at + 1.5, kSlotPicture).add(at + 4, "dump", "easter.json");
    s.tap(at + 4.2, kCentre);
    const double title = at + 4.2 + kTitleButtonsReady + 0.5;
    s.add(title, "dump", "title.json");
    PlayRun r = play(title + 0.2, s);
    ASSERT_EQ(r.status, 0) << r.out;
    json hidden = dump("hidden.json");
    EXPECT_EQ(variable(hidden, "$pagefun"), 0);
    EXPECT_EQ(text(hidden, "title"), "눈꽃 지는 밤");
    EXPECT_EQ(text(hidden, "date"), "??????에 저장");
    EXPECT_EQ(picture(hidden, "saveslot"), "IMAGE/savess.png");
    json easter = dump("easter.json");
    // The scene shows the same picture and title text as the slot that led to it.
    EXPECT_EQ(picture(easter, "easteregg"), "IMAGE/savess.png") << r.out;
    EXPECT_EQ(text(easter, "eastertitle"), "눈꽃 지는 밤");
    EXPECT_FALSE(node(easter, "background"));
    EXPECT_EQ(variable(easter, "$main"), 0);
    json t = dump("title.json");
    EXPECT_EQ(titleInstruction(t), 71);
    EXPECT_TRUE(node(t, "mainbtn2"));
    EXPECT_FALSE(node(t, "easteregg"));
}

}  // namespace
