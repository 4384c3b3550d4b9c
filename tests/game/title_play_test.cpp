// The title played headless on the packed game: its timeline on screen, taps before the buttons
// exist, the gallery button, the start sequence into the stand-in story, and what every run of the
// title puts right (skip mode, parked title threads, auto-read).
#include "PlayedGame.h"

#ifdef KOVA_PLAY_PACKAGE

namespace {

using namespace screentest;

class TitlePlay : public PlayedGame {
protected:
    // Where the screenshot must show the placeholder of the picture: a point just inside its box.
    struct Spot {
        const char* picture;
        int x, y;  // the node's centre
        int w, h;
    };
    void expectShows(const engine::Image& shot, const Spot& s, const char* when) {
        const int x = s.x - s.w / 2 + 8, y = s.y - s.h / 2 + 8;
        EXPECT_TRUE(near(pixel(shot, x, y), placeholderColour(s.picture)))
            << when << ": " << s.picture << " at " << x << "," << y << " shows " << colourText(pixel(shot, x, y))
            << ", its placeholder " << colourText(placeholderColour(s.picture));
    }
};

TEST_F(TitlePlay, TheTimelineShowsLogoThenBlackThenTheTitleScreen) {
    PlayRun r = play(22.5, {at(6, "screenshot", "logo.png"), at(9.5, "screenshot", "black.png"),
                            at(16, "screenshot", "title.png"), at(16, "dump", "title.json"),
                            // before the buttons exist: a tap where the start button will be
                            tapAt(5, 270, 617)});
    ASSERT_EQ(r.status, 0) << r.out;

    auto logo = picture(file("logo.png"));
    ASSERT_TRUE(logo);
    expectShows(*logo, {"startimage/logostart.png", 640, 360, 640, 240}, "6 s");
    const std::array<int, 3> black{0, 0, 0};
    EXPECT_TRUE(near(pixel(*logo, 60, 60), black)) << colourText(pixel(*logo, 60, 60));

    auto dark = picture(file("black.png"));
    ASSERT_TRUE(dark);
    for (auto [x, y] : {std::pair{60, 60}, {340, 260}, {640, 250}, {1200, 660}})
        EXPECT_TRUE(near(pixel(*dark, x, y), black)) << x << "," << y << ": " << colourText(pixel(*dark, x, y));

    auto title = picture(file("title.png"));
    ASSERT_TRUE(title);
    const Spot spots[] = {
        {"startimage/background.png", 640, 360, 1280, 720},
        {"startimage/btn1.png", 270, 617, 170, 64},
        {"startimage/btn4.png", 457, 617, 170, 64},
        {"startimage/btn5_.png", 644, 617, 170, 64},
        {"startimage/btn3.png", 831, 617, 170, 64},
        {"startimage/btn2.png", 1018, 617, 170, 64},
        {"startimage/logo_play.png", 960, 137, 72, 72},
        {"startimage/logo_blog.png", 1039, 137, 72, 72},
        {"startimage/logo_cafe.png", 1118, 137, 72, 72},
        {"startimage/logo_twitter.png", 1197, 137, 72, 72},
        {"ui/open_start.png", 1237, 611, 72, 120},
    };
    for (const Spot& s : spots) expectShows(*title, s, "16 s");
    const json d = dump("title.json");
    const json* handle = node(d, "open");
    ASSERT_TRUE(handle) << d["nodes"].dump();
    EXPECT_EQ((*handle)["x"], 1237);
    EXPECT_EQ((*handle)["y"], 611);

    // The early tap started nothing: no story, the title screen still up 8.1 s after the buttons came.
    EXPECT_EQ(variable(r.dump, "장면"), nullptr);
    EXPECT_EQ(variable(r.dump, "$main"), 1);
    EXPECT_TRUE(node(r.dump, "mainbtn1"));
}

TEST_F(TitlePlay, TheGalleryButtonOpensTheGalleryOnlyAfterTheEnding) {
    struct Case {
        int gameend;
        const char* picture;
        bool opens;
    };
    for (const Case c : {Case{0, "startimage/btn5_.png", false}, Case{1, "startimage/btn5.png", true}}) {
        SCOPED_TRACE(c.gameend);
        store({{"$firststart", 1}, {"$se", 1}, {"$bgm", 1}, {"$text", 0.02}, {"$gameend", c.gameend}});
        PlayRun r = play(15.5, {tapAt(14.5, 644, 617)});
        ASSERT_EQ(r.status, 0) << r.out;
        const json* button = node(r.dump, "mainbtn3");
        ASSERT_TRUE(button) << r.out;
        EXPECT_EQ((*button)["picture"], c.picture);
        EXPECT_EQ(node(r.dump, "galbackground") != nullptr, c.opens) << r.dump["nodes"].dump();
    }
}

TEST_F(TitlePlay, TheStartSequenceHoldsOtherTapsAndKeepsTheHandle) {
    const double start = 16;
    PlayRun r = play(start + 8.5, {
                                      tapAt(start, 270, 617),
                                      // the others, the links and the handle while the sequence runs
                                      tapAt(start + 0.3, 457, 617),
                                      tapAt(start + 0.6, 1018, 617),
                                      tapAt(start + 0.9, 1039, 137),
                                      tapAt(start + 1.2, 1237, 611),
                                      dumpAt(start + 7.9, "before.json"),
                                      dumpAt(start + 8.3, "after.json"),
                                  });
    ASSERT_EQ(r.status, 0) << r.out;
    const json before = dump("before.json"), after = dump("after.json");
    EXPECT_EQ(variable(before, "장면"), nullptr) << "the story began before 8.1 s";
    EXPECT_EQ(variable(after, "장면"), "시작") << r.out;
    EXPECT_EQ(variable(after, "$main"), 0);
    // the taps during the sequence opened nothing: no load screen, page, popup or drawer
    for (const char* id : {"tb", "produbackground", "blog_background", "sidebar1", "drawerblock"}) {
        EXPECT_FALSE(node(before, id)) << id;
        EXPECT_FALSE(node(after, id)) << id;
    }
    // the title screen is gone, the blocker too; the handle stays
    for (const char* id : {"mainbg1", "mainbtn1", "mainbtn5", "mainsubbtn4", "게임시작키입력정지"})
        EXPECT_FALSE(node(after, id)) << id;
    const json* handle = node(after, "open");
    ASSERT_TRUE(handle) << after["nodes"].dump();
    EXPECT_EQ((*handle)["picture"], "ui/open_start.png");
    EXPECT_EQ((*handle)["x"], 1237);
}

// A restart in skip mode (left on when the game was last ended) with auto-read switched on: no tap
// reaches the story, auto-read alone (a wait of 1 s a line) carries it to its end and the title.
TEST_F(TitlePlay, ARestartEndsSkipModeAndStartsAutoRead) {
    store({{"$firststart", 1}, {"$se", 1}, {"$bgm", 1}, {"$text", 0}, {"$automode", 50}, {"$skipping", 1},
           {"$오토여부", 1}});
    const double story = 16 + 8.1;
    // the second title parks at about story + 25.5
    PlayRun r = play(story + 27, {dumpAt(2, "title.json"), tapAt(16, 270, 617), dumpAt(story + 3.2, "cleared.json")});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(variable(dump("title.json"), "$skipping"), 0) << "the title's run leaves skip mode on";
    EXPECT_EQ(stored()["$skipping"], 0);
    // after the story's screen clear the corner button is the drawer handle, not the skip-end button
    const json cleared = dump("cleared.json");
    EXPECT_EQ(variable(cleared, "장면"), "전환 뒤") << r.out;
    const json* corner = node(cleared, "open");
    ASSERT_TRUE(corner) << cleared["nodes"].dump();
    EXPECT_EQ((*corner)["picture"], "ui/open.png");
    EXPECT_EQ((*corner)["x"], 1237);

    // The story ended and ran the title again: one parked title thread, the story's own (the first
    // run's is ended), and the gallery button is live.
    EXPECT_EQ(variable(r.dump, "장면"), "끝") << r.out;
    ASSERT_EQ(r.dump["threads"].size(), 1u) << r.dump["threads"].dump();
    const json& parked = r.dump["threads"][0];
    EXPECT_EQ(parked["frames"].back()["macro"], "메인.hbx") << parked.dump();
    EXPECT_EQ(parked["frames"].back()["instruction"], 71) << parked.dump();
    EXPECT_EQ(parked["frames"].front()["macro"], "scene/hbx_uN7Azg__") << "not the story's thread";
    const json* button = node(r.dump, "mainbtn3");
    ASSERT_TRUE(button) << r.out;
    EXPECT_EQ((*button)["picture"], "startimage/btn5.png");
}

}  // namespace

#endif
