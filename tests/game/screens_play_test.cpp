// The small screens around the title played headless on the packed game: the exit prompt, the
// touch ripple, the quick-save pinch, the information pages, the link popups, skip mode, the talk
// macro and the ending scene.
#include "PlayedGame.h"

#ifdef KOVA_PLAY_PACKAGE

namespace {

using namespace screentest;

// Title time at which the stand-in story begins after a tap on the start button at 16 s, and at
// which its first line is up.
constexpr double kStart = 16;
constexpr double kStory = kStart + 8.1;
constexpr double kFirstLine = kStory + 0.7;

const json kSettings = {{"$firststart", 1}, {"$se", 1}, {"$bgm", 1}, {"$text", 0}, {"$automode", 50}};

json pinchAt(double t) { return at(t, "pinch", json::array({json::array({500, 360}), json::array({780, 360}), 0.3})); }
json keyAt(double t, bool down) { return at(t, down ? "key" : "keyup", 6); }

int countLines(const std::string& out, const std::string& text) {
    int n = 0;
    for (size_t at = out.find(text); at != std::string::npos; at = out.find(text, at + 1)) ++n;
    return n;
}

using ScreensPlay = PlayedGame;

TEST_F(ScreensPlay, EscapeOpensTheExitPromptOnceAndItsButtonsWork) {
    store(kSettings);
    PlayRun r = play(22, {keyAt(14, true), keyAt(14.05, false), dumpAt(14.3, "shown.json"),
                          // the how-to button beneath the prompt, then no, then the button again
                          tapAt(14.4, 1018, 617), dumpAt(14.7, "held.json"),
                          tapAt(14.9, 490, 470), dumpAt(15.2, "no.json"),
                          tapAt(15.4, 1018, 617), dumpAt(15.7, "page.json"),
                          keyAt(16.2, true), keyAt(16.25, false), tapAt(16.7, 780, 470)});
    ASSERT_EQ(r.status, 0) << r.out;
    const json shown = dump("shown.json");
    for (const char* id : {"cloback", "gameend", "gameendno", "gameendyes"}) {
        int n = 0;
        for (const auto& node : shown["nodes"])
            if (node["id"] == id) ++n;
        EXPECT_EQ(n, 1) << id;
    }
    // above the drawer and the text window
    EXPECT_EQ(zOf(shown, "gameend"), 999999);
    EXPECT_FALSE(node(dump("held.json"), "produbackground")) << "a button beneath the prompt answered";
    const json no = dump("no.json");
    for (const char* id : {"cloback", "gameend", "gameendno", "gameendyes"}) EXPECT_FALSE(node(no, id)) << id;
    EXPECT_TRUE(node(dump("page.json"), "produbackground")) << "the title's buttons stay dead after no";
    // yes ended the run long before its time, with the store written
    ASSERT_TRUE(r.dump.is_object()) << r.out;
    EXPECT_LT(r.dump["time"].get<double>(), 17.5);
    EXPECT_GT(r.dump["time"].get<double>(), 16.7);
    EXPECT_EQ(stored()["$main"], 1);
}

TEST_F(ScreensPlay, ATapLeavesARippleWhereItEnds) {
    store(kSettings);
    PlayRun r = play(3, {tapAt(1, 400, 300), dumpAt(1.15, "ripple.json"), dumpAt(1.65, "gone.json")});
    ASSERT_EQ(r.status, 0) << r.out;
    const json ripple = dump("ripple.json");
    const json* n = node(ripple, "cursorimg");
    ASSERT_TRUE(n) << ripple["nodes"].dump();
    EXPECT_EQ((*n)["picture"], "cursor/cursor.png");
    EXPECT_EQ((*n)["x"], 400);
    EXPECT_EQ((*n)["y"], 300);
    const json gone = dump("gone.json");
    EXPECT_FALSE(node(gone, "cursorimg"));
    EXPECT_TRUE(nodesShowing(gone, "cursor/cursor.png").empty()) << gone["nodes"].dump();
}

// The banner shows when the pinch saves: never on the title, nor while the drawer is open, also
// after the exit prompt opened over it was answered no; in play once the drawer has closed.
TEST_F(ScreensPlay, ThePinchQuickSavesOnlyInPlayWithNothingOpen) {
    store(kSettings);
    const double drawer = kFirstLine + 0.5;
    PlayRun r = play(drawer + 8, {
                                     pinchAt(14), dumpAt(14.35, "title.json"),
                                     tapAt(kStart, 270, 617),
                                     tapAt(drawer, 1237, 611),
                                     pinchAt(drawer + 2.5), dumpAt(drawer + 2.85, "drawer.json"),
                                     // press and release 0.3 s apart: one of them opens the prompt
                                     keyAt(drawer + 3.2, true), keyAt(drawer + 3.5, false),
                                     tapAt(drawer + 3.9, 490, 470),
                                     pinchAt(drawer + 4.4), dumpAt(drawer + 4.75, "answered.json"),
                                     tapAt(drawer + 5.2, 1198, 645),
                                     pinchAt(drawer + 7), dumpAt(drawer + 7.35, "play.json"),
                                 });
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_FALSE(node(dump("title.json"), "qsgesture"));
    const json inDrawer = dump("drawer.json");
    EXPECT_TRUE(node(inDrawer, "drawerblock")) << "the drawer did not open";
    EXPECT_FALSE(node(inDrawer, "qsgesture"));
    const json answered = dump("answered.json");
    EXPECT_FALSE(node(answered, "gameend"));
    EXPECT_TRUE(node(answered, "drawerblock"));
    EXPECT_FALSE(node(answered, "qsgesture")) << "the pinch saved with the drawer still open";
    const json inPlay = dump("play.json");
    EXPECT_FALSE(node(inPlay, "drawerblock"));
    EXPECT_TRUE(node(inPlay, "qsgesture")) << inPlay["nodes"].dump();
    EXPECT_TRUE(fs::exists(fs::path(writable()) / "save" / "100000")) << r.out;
}

TEST_F(ScreensPlay, TheHowToAndStaffPagesAndTheHandle) {
    store(kSettings);
    PlayRun r = play(19, {tapAt(14.5, 1018, 617), dumpAt(14.9, "howto.json"),
                          // on the page, where the load button lies beneath it
                          tapAt(15.3, 457, 617), dumpAt(15.9, "howtoClosed.json"),
                          tapAt(16.3, 831, 617), dumpAt(16.7, "staff.json"),
                          tapAt(17.2, 640, 360), dumpAt(17.8, "staffClosed.json")});
    ASSERT_EQ(r.status, 0) << r.out;
    const json howto = dump("howto.json");
    EXPECT_FALSE(node(howto, "open"));
    ASSERT_TRUE(node(howto, "produbackground"));
    EXPECT_EQ((*node(howto, "produbackground"))["picture"], "howtobasic/howtobasic.png");
    for (const char* name : {"howtoClosed.json", "staffClosed.json"}) {
        const json closed = dump(name);
        EXPECT_FALSE(node(closed, "produbackground")) << name;
        EXPECT_FALSE(node(closed, "tb")) << name << ": the load screen opened beneath the page";
        const json* handle = node(closed, "open");
        ASSERT_TRUE(handle) << name;
        EXPECT_EQ((*handle)["picture"], "ui/open_start.png") << name;
        EXPECT_EQ((*handle)["x"], 1237) << name;
        EXPECT_EQ((*handle)["y"], 611) << name;
    }
    const json staff = dump("staff.json");
    ASSERT_TRUE(node(staff, "produbackground"));
    EXPECT_EQ((*node(staff, "produbackground"))["picture"], "staff/background.png");
    EXPECT_TRUE(node(staff, "open")) << "the staff page took the handle away";
}

TEST_F(ScreensPlay, TheNoticePageGivesTheHandleBackAsTheTitlesOne) {
    PlayRun r = playScene("쪽시험.hbx", 3, {dumpAt(0.5, "shown.json"), tapAt(1, 640, 360), dumpAt(1.5, "closed.json")});
    ASSERT_EQ(r.status, 0) << r.out;
    const json shown = dump("shown.json");
    EXPECT_FALSE(node(shown, "open"));
    ASSERT_TRUE(node(shown, "produbackground")) << r.out;
    EXPECT_EQ((*node(shown, "produbackground"))["picture"], "cgwait.png");
    const json closed = dump("closed.json");
    const json* handle = node(closed, "open");
    ASSERT_TRUE(handle);
    EXPECT_EQ((*handle)["picture"], "ui/open_start.png");
}

TEST_F(ScreensPlay, PopupLinksOpenOneAddressAndFadingNodesTakeNoTaps) {
    store(kSettings);
    PlayRun r = play(19.5, {tapAt(14.5, 1039, 137), dumpAt(14.9, "blog.json"),
                            // a link, and the same place again while the popup fades out
                            tapAt(15.2, 1030, 305), tapAt(15.3, 1030, 305), dumpAt(15.35, "fading.json"),
                            // the other popup: its panel between the buttons, then the close button
                            tapAt(16, 1197, 137), tapAt(16.5, 1102, 225), dumpAt(16.9, "panel.json"),
                            tapAt(17.2, 1197, 137), tapAt(17.7, 910, 62), dumpAt(18.1, "closed.json"),
                            // the backdrop where the load button lies beneath it
                            tapAt(18.4, 1039, 137), tapAt(18.9, 457, 617), dumpAt(19.3, "backdrop.json")});
    ASSERT_EQ(r.status, 0) << r.out;
    const json blog = dump("blog.json");
    for (const char* id : {"blog_background", "blog_back", "blog_blog1", "blog_blog2", "blog_off", "blog_close"})
        EXPECT_TRUE(node(blog, id)) << id;
    EXPECT_EQ(r.dump["browser"], json::array({"https://example.org/blog/artist"})) << r.out;
    const json fading = dump("fading.json");
    EXPECT_FALSE(node(fading, "blog_blog1"));
    const auto leaving = nodesShowing(fading, "ui/blog_blog1.png");
    ASSERT_EQ(leaving.size(), 1u) << fading["nodes"].dump();
    EXPECT_LT(leaving[0]["opacity"].get<double>(), 255);
    for (const char* name : {"panel.json", "closed.json"}) {
        const json d = dump(name);
        EXPECT_FALSE(node(d, "twitter_background")) << name;
        EXPECT_TRUE(node(d, "mainsubbtn4")) << name;
    }
    const json backdrop = dump("backdrop.json");
    EXPECT_FALSE(node(backdrop, "blog_background"));
    EXPECT_FALSE(node(backdrop, "tb")) << "the tap on the backdrop opened the load screen beneath";
}

// Every way out to the web from the title: the store and community logos, and each link of the
// two popups, with the addresses of links.json.
TEST_F(ScreensPlay, EveryLinkOfTheTitleOpensItsAddress) {
    store(kSettings);
    struct Link {
        std::vector<std::pair<int, int>> taps;
        const char* setting;
    };
    const Link links[] = {
        {{{960, 137}}, "store"},       {{{1118, 137}}, "community"},
        {{{1197, 137}, {1102, 114}}, "twitteroff"}, {{{1197, 137}, {1030, 305}}, "twitter1"},
        {{{1197, 137}, {1170, 305}}, "twitter2"},   {{{1039, 137}, {1102, 114}}, "blogoff"},
        {{{1039, 137}, {1030, 305}}, "blog1"},      {{{1039, 137}, {1170, 305}}, "blog2"},
    };
    std::vector<json> input;
    double t = 15;
    for (const Link& l : links)
        for (auto [x, y] : l.taps) input.push_back(tapAt(t += 0.5, x, y));
    PlayRun r = play(t + 1, input);
    ASSERT_EQ(r.status, 0) << r.out;
    const json settings = json::parse(readFile(gameFolder() / "links.json"));
    json want = json::array();
    for (const Link& l : links) {
        std::string address = settings[l.setting];
        const std::string package = "${links.package}";
        if (auto at = address.find(package); at != std::string::npos)
            address.replace(at, package.size(), settings["package"].get<std::string>());
        want.push_back(address);
    }
    EXPECT_EQ(r.dump["browser"], want) << r.out;
}

TEST_F(ScreensPlay, SkipModeOnThroughAScreenClearAndOff) {
    store(kSettings);
    const double drawer = kFirstLine + 0.3;
    PlayRun r = play(drawer + 9, {tapAt(kStart, 270, 617), tapAt(drawer, 1237, 611),
                                  tapAt(drawer + 2.5, 1198, 413), dumpAt(drawer + 4.5, "skipping.json"),
                                  tapAt(drawer + 5, 1210, 611), dumpAt(drawer + 5.8, "ended.json"),
                                  dumpAt(drawer + 8.5, "after.json")});
    ASSERT_EQ(r.status, 0) << r.out;
    const json skipping = dump("skipping.json");
    EXPECT_EQ(variable(skipping, "장면"), "전환 뒤") << r.out;
    EXPECT_EQ(variable(skipping, "$skipping"), 1);
    const json* button = node(skipping, "open");
    ASSERT_TRUE(button) << skipping["nodes"].dump();
    EXPECT_EQ((*button)["picture"], "skip/skipend.png");
    EXPECT_EQ((*button)["x"], 1210);
    EXPECT_EQ(zOf(skipping, "open"), 999999);

    const json ended = dump("ended.json");
    EXPECT_EQ(variable(ended, "$skipping"), 0);
    const json* handle = node(ended, "open");
    ASSERT_TRUE(handle) << ended["nodes"].dump();
    EXPECT_EQ((*handle)["picture"], "ui/open.png");
    EXPECT_EQ((*handle)["x"], 1237);
    // fast skip stopped: the next line waits for the reader
    const json after = dump("after.json");
    EXPECT_EQ(variable(after, "장면"), "전환 뒤");
    EXPECT_EQ(variable(after, "토크.대사"), "셋");
}

TEST_F(ScreensPlay, TheSkipEndButtonAnswersWithoutTheSkipScene) {
    PlayRun r = playScene("열기시험.hbx", 2, {dumpAt(0.5, "button.json"), tapAt(1, 1210, 611), dumpAt(1.5, "ended.json")});
    ASSERT_EQ(r.status, 0) << r.out;
    const json button = dump("button.json");
    ASSERT_TRUE(node(button, "open")) << r.out;
    EXPECT_EQ((*node(button, "open"))["picture"], "skip/skipend.png");
    const json ended = dump("ended.json");
    EXPECT_EQ(variable(ended, "$skipping"), 0) << r.out;
    ASSERT_TRUE(node(ended, "open"));
    EXPECT_EQ((*node(ended, "open"))["picture"], "ui/open.png");
    EXPECT_EQ((*node(ended, "open"))["x"], 1237);
}

// Skip mode left on to the story's end: the title that the story runs again stops fast skip, so
// the next play's first line waits for the reader.
TEST_F(ScreensPlay, TheTitleRunAfterTheEndingStopsFastSkip) {
    store(kSettings);
    const double drawer = kFirstLine + 0.3;
    const double title2 = drawer + 2.5 + 6;  // the stand-in story's end, skipped
    PlayRun r = play(title2 + 16 + 8.1 + 3, {tapAt(kStart, 270, 617), tapAt(drawer, 1237, 611),
                                              tapAt(drawer + 2.5, 1198, 413), dumpAt(title2, "end.json"),
                                              tapAt(title2 + 16, 270, 617)});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(variable(dump("end.json"), "장면"), "끝") << r.out;
    EXPECT_EQ(variable(r.dump, "$skipping"), 0);
    EXPECT_EQ(variable(r.dump, "장면"), "시작") << "the second play's first line was skipped";
    EXPECT_EQ(variable(r.dump, "토크.대사"), "하나");
}

// The talk macro on the test scene, "$text" 0: a line whose window is up shows whole at once (its
// cursor shows); a rebuilt line's window comes 0.6 s after the line starts.
TEST_F(ScreensPlay, TheTalkMacroRebuildsTheTextBoxOnlyWhenTheTypeChanges) {
    store({{"$text", 0}});
    PlayRun r = playScene("토크시험.hbx", 6, {
                                                dumpAt(0.45, "1 waits.json"), dumpAt(0.9, "1 up.json"),
                                                tapAt(1, 640, 300), dumpAt(1.15, "2 up.json"),
                                                tapAt(1.5, 640, 300), dumpAt(1.85, "3 waits.json"), dumpAt(2.4, "3 up.json"),
                                                tapAt(2.5, 640, 300), dumpAt(2.85, "4 waits.json"), dumpAt(3.4, "4 up.json"),
                                                tapAt(3.5, 640, 300), dumpAt(4.4, "5 up.json"),
                                                tapAt(4.5, 640, 300), dumpAt(4.8, "6.json"),
                                            });
    ASSERT_EQ(r.status, 0) << r.out;
    struct Step {
        const char* dump;
        int line;
        bool windowUp;
        const char* textbox;  // the picture of "textbox" while the window is up
    };
    const Step steps[] = {
        {"1 waits.json", 1, false, nullptr},          {"1 up.json", 1, true, "textbox/textbox1.png"},
        {"2 up.json", 2, true, "textbox/textbox1.png"}, {"3 waits.json", 3, false, nullptr},
        {"3 up.json", 3, true, "textbox/textbox1.png"}, {"4 waits.json", 4, false, nullptr},
        {"4 up.json", 4, true, "textbox/textbox1.png"}, {"5 up.json", 5, true, "textbox/textbox3.png"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.dump);
        const json d = dump(s.dump);
        EXPECT_EQ(variable(d, "줄"), s.line);
        EXPECT_EQ(node(d, "KOVA_dialog_background") != nullptr, s.windowUp) << d["nodes"].dump();
        if (!s.windowUp) continue;
        const json* cursor = node(d, "KOVA_dialog_cursor");
        ASSERT_TRUE(cursor);
        EXPECT_TRUE((*cursor)["visible"].get<bool>()) << "the line is not whole at once";
        const json* box = node(d, "textbox");
        ASSERT_TRUE(box);
        EXPECT_EQ((*box)["picture"], s.textbox);
        EXPECT_EQ((*box)["opacity"], 255);
    }
    // a line of the same type kept the box: nothing fades out behind it
    EXPECT_EQ(nodesShowing(dump("2 up.json"), "textbox/textbox1.png").size(), 1u);
    // an unknown type shows as "혼잣말", and says so
    EXPECT_EQ(countLines(r.out, "대사창 '없는 타입' names no text window configuration: the line shows as '혼잣말'"), 1)
        << r.out;
    EXPECT_EQ(variable(dump("6.json"), "줄"), 6);
}

TEST_F(ScreensPlay, TheEndingSceneReturnsAfter135Seconds) {
    store({{"$bgm", 0.4}});
    PlayRun r = playScene("엔딩시험.hbx", 137, {dumpAt(134.9, "waiting.json")});
    ASSERT_EQ(r.status, 0) << r.out;
    const json waiting = dump("waiting.json");
    EXPECT_EQ(variable(waiting, "돌아옴"), nullptr);
    EXPECT_TRUE(node(waiting, "ed"));
    EXPECT_EQ(variable(r.dump, "돌아옴"), 1) << r.out;
    EXPECT_TRUE(node(r.dump, "ed")) << "the video went with the scene";
}

}  // namespace

#endif
