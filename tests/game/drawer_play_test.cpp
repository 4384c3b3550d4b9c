// The drawer menu played headless on the packed game: opened on the title and in play through its
// handle, its buttons tapped, its sliders dragged, the pinch tried over it, and the dumps read back.
#include <regex>
#include <set>

#include "DrawerPlay.h"

namespace {

using namespace screentest;

// Ids of the drawer's nodes, the preview label aside.
const std::vector<std::string> kDrawerIds = {
    "drawerblock", "sidebar1", "sidebar2", "save", "backlog", "skipmode", "quicksave", "guiclose", "load",
    "quickload", "gameendbtn", "close", "share1", "share2", "share3", "share4", "automode", "BGMvoice",
    "SEvoice", "message1", "message2", "message3", "message4", "message5", "automodeoff", "window1",
    "window2", "window3", "window4"};

// Node ids of a dump without the labels and ripples that come and go by themselves.
std::vector<std::string> steadyIds(const State& s) {
    std::vector<std::string> out;
    for (const auto& n : s.d["nodes"]) {
        // Dump order is kept, so comparing two results also catches nodes that were drawn in
        // another order, not just ones added or lost.
        std::string id = n["id"];
        // rfind with position 0 matches only at the start of the id, so this drops ids that begin
        // with AUTO_ and keeps ones that merely contain it.
        if (id == "txt1" || id == "cursorimg" || id.rfind("AUTO_", 0) == 0) continue;
        out.push_back(id);
    }
    return out;
}

// A drawer counts as gone only when its nodes and its three timers are gone, since a timer left
// running could still act on a closed drawer. The checks are EXPECTs, so one failure lists every
// leftover. The preview label txt1 is not in kDrawerIds and has to be checked apart.
void expectDrawerGone(const State& s) {
    for (const auto& id : kDrawerIds) EXPECT_FALSE(s.has(id)) << id << " at " << s.time();
    for (const char* t : {"texttimer", "checkfun", "guiclosetimer"}) EXPECT_FALSE(s.timer(t)) << t;
}

using DrawerTitle = DrawerPlay;

// One run covers the whole title case, with the dumps taken between the taps and examined only
// after play returns. The drawer is opened three times, because close, quick load and load each
// take it down.
TEST_F(DrawerTitle, GreyedButtonsDoNothingWhileTheOthersWork) {
    DrawerScript s;
    s.tap(kTitleReady, kHandle).dump(17.0, "open");
    // The step is added before each tap, so the five taps fall at 17.3, 17.5, 17.7, 17.9 and 18.1,
    // and the dump at 18.5 comes 0.4 s after the last one.
    double t = 17.1;
    for (Point p : {kSave, kBacklog, kSkip, kQuickSave, kHide}) s.tap(t += 0.2, p);
    s.dump(18.5, "greyTapped");
    // Shares: two quick taps on one button hand one address over; a third a second later another.
    s.tap(19.0, kShare[0]).tap(19.3, kShare[0]).tap(20.2, kShare[0]);
    s.tap(20.4, kShare[1]).tap(20.6, kShare[2]).tap(20.8, kShare[3]).dump(21.5, "shared");
    s.tap(22.0, kGameEnd).dump(22.5, "prompt").tap(23.0, kPromptNo).dump(23.5, "promptGone");
    s.tap(24.0, kClose).dump(24.6, "closed");
    s.tap(25.0, kHandle).tap(26.0, kQuickLoad).dump(26.7, "banner").dump(28.0, "bannerGone");
    s.tap(28.5, kHandle).tap(29.5, kLoad).dump(30.4, "loadScreen");
    PlayRun r = play(30.6, s);
    ASSERT_EQ(r.status, 0) << r.out;

    const State& open = at("open");
    ASSERT_TRUE(open.present()) << r.out;
    // On the title a greyed button shows in two ways: its picture name contains _.png and its
    // connect is empty. The in-play test expects the opposite of both for the same buttons.
    for (const char* id : {"save", "backlog", "skipmode", "quicksave"}) {
        EXPECT_NE(open.picture(id).find("_.png"), std::string::npos) << id << " " << open.picture(id);
        EXPECT_EQ(open.connect(id), "") << id;
    }
    // The hide button is greyed by opacity instead of by another picture: 30 here, 255 in play.
    EXPECT_EQ((*open.node("guiclose"))["opacity"], 30);
    EXPECT_EQ(open.connect("guiclose"), "");
    for (const char* id : {"load", "quickload", "gameendbtn", "close", "share1", "share4"}) EXPECT_NE(open.connect(id), "") << id;

    const State& grey = at("greyTapped");
    EXPECT_EQ(steadyIds(grey), steadyIds(open));
    for (const char* macro : {"save", "backlog", "skipmode", "quicksave", "guiclosebook"}) EXPECT_FALSE(grey.threadRuns(macro)) << macro;
    // touchback is the node that is there while the drawer is hidden in play, so its absence shows
    // that the tap on the greyed hide button hid nothing.
    EXPECT_FALSE(grey.has("touchback"));

    EXPECT_EQ(steadyIds(at("shared")), steadyIds(open)) << "the drawer stays up over the shares";
    std::vector<std::string> urls = browserLines(r.out);
    // Three taps on the first share give two addresses and the other three buttons one each, which
    // makes five. This is an ASSERT because the checks below index up to urls[4].
    ASSERT_EQ(urls.size(), 5u) << r.out;
    EXPECT_EQ(urls[0], urls[1]);
    // regex_match has to cover the whole address, so a raw blank, a second bare colon or a byte
    // outside ASCII fails it. Such characters may appear only percent-encoded, or as a plus for a
    // blank.
    const std::regex formEncoded(R"(https://[A-Za-z0-9.\-]+/[A-Za-z0-9/._?=&%+\-]*)");
    for (const auto& u : urls) EXPECT_TRUE(std::regex_match(u, formEncoded)) << u;
    EXPECT_NE(urls[0].find("sharer.php?u=https%3A%2F%2F"), std::string::npos) << urls[0];
    EXPECT_NE(urls[3].find("url=org.example.kova.alley&title=%EB%B3%84"), std::string::npos) << urls[3];
    EXPECT_NE(urls[4].find("%3A%29+https%3A%2F%2F"), std::string::npos) << "text, one blank, the store page: " << urls[4];

    EXPECT_TRUE(at("prompt").has("gameendno")) << "the exit prompt opens over the drawer";
    EXPECT_TRUE(at("prompt").has("drawerblock"));
    EXPECT_FALSE(at("promptGone").has("gameendno"));
    EXPECT_TRUE(at("promptGone").has("close"));

    expectDrawerGone(at("closed"));
    EXPECT_EQ(at("closed").picture("open"), "ui/open_start.png");

    EXPECT_EQ(at("banner").picture("nicesave"), "barimage/noquicksave.png");
    EXPECT_FALSE(at("banner").has("drawerblock"));
    EXPECT_FALSE(at("bannerGone").has("nicesave"));
    EXPECT_EQ(at("bannerGone").picture("open"), "ui/open_start.png");
    // Still 1 after the banner. A load started by the quick load button sets $main to 0, so a
    // change here would mean that the load went ahead without a slot.
    EXPECT_EQ(at("bannerGone").variable("$main"), 1) << "no load happened";

    EXPECT_TRUE(at("loadScreen").has("closebtnl")) << "the load screen opens after the close";
    EXPECT_FALSE(at("loadScreen").has("drawerblock"));
    EXPECT_EQ(at("loadScreen").picture("open"), "ui/open_start.png");
}

// Two runs: the first drags the slider to zero and checks node, variable, sounding level and
// stored value. The second never touches the slider, so its zero can only come from what was kept.
TEST_F(DrawerTitle, TheMusicSliderSilencesTheMusicAndIsKeptAfterARestart) {
    // Opened after the title's music has faded in, so no fade step sets its volume back.
    DrawerScript s;
    s.tap(18.0, kHandle).dump(19.0, "open");
    // From the right end of the stand-in track (96 pixels about 910) past its left end.
    s.drag(19.2, {{958, 161}, {930, 161}, {900, 161}, {870, 161}, {820, 161}});
    // The drag is given 7 frames at 60 a second, about 0.12 s. The dump thus falls near 19.42, 0.1
    // s after the drag ends and before the close at 19.6.
    s.dump(19.2 + 7.0 / 60 + 0.1, "dragged").tap(19.6, kClose);
    PlayRun r = play(20.5, s);
    ASSERT_EQ(r.status, 0) << r.out;
    // The level is read from this object here and in the dump after the drag, so the test stops if
    // no music is playing.
    ASSERT_TRUE(at("open").d["music"].is_object()) << "the title's music plays";
    EXPECT_EQ(at("open").d["music"]["level"], 1.0);
    const State& dragged = at("dragged");
    EXPECT_EQ((*dragged.node("BGMvoice"))["value"], 0);
    EXPECT_EQ(dragged.variable("$bgm"), 0);
    EXPECT_EQ(dragged.d["music"]["level"], 0.0) << "within 0.1 s of the drag";
    EXPECT_EQ(stored()["$bgm"], 0);

    DrawerScript again;
    again.tap(18.0, kHandle).dump(19.0, "reopened");
    r = play(19.5, again);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(at("reopened").variable("$bgm"), 0);
    EXPECT_EQ((*at("reopened").node("BGMvoice"))["value"], 0);
    EXPECT_EQ(at("reopened").d["music"]["level"], 0.0);
}

using DrawerInPlay = DrawerPlay;

// Follows one drawer through its life in play: the staged opening, the preview text, a tap beside
// the controls and the staged closing. Each stage has its own dump, as the order in which nodes
// come and go is what is checked.
TEST_F(DrawerInPlay, OpensLiveTypesThePreviewBlocksTheGameAndClosesInItsOrder) {
    DrawerScript s;
    s.intoPlay().dump(kFirstLineWaits - 0.1, "before").tap(kFirstLineWaits, kHandle);
    s.dump(28.2, "opening").dump(28.5, "open");
    // The preview's first run starts one period (0.91 s) after the opening; one dump a frame.
    for (int f = 0; f < 40; ++f) s.dump(28.9 + f / 60.0, "preview" + std::to_string(f));
    s.tap(30.0, kAway).dump(30.5, "tappedAway");
    // The close is sampled at four moments: 0.02 s after the tap the controls are gone, at 0.3 s
    // the side panel has slid out, at 0.35 s the handle is still missing, and at 0.5 s it is back.
    s.tap(31.0, kClose).dump(31.02, "closing").dump(31.3, "slidOut").dump(31.35, "beforeHandle").dump(31.5, "closed");
    // The same point as the tap at 30.0, so the only difference between the two taps is whether
    // the drawer is open.
    s.tap(32.0, kAway).dump(32.5, "advanced");
    PlayRun r = play(33, s);
    ASSERT_EQ(r.status, 0) << r.out;

    const int line = at("before").storyAt();
    // Later checks compare against this position, so the test ends here if the story has not
    // started.
    ASSERT_GT(line, 0) << "the story runs";
    const State& opening = at("opening");
    EXPECT_TRUE(opening.has("drawerblock"));
    EXPECT_FALSE(opening.has("open")) << "the handle goes at once";
    EXPECT_FALSE(opening.has("save")) << "controls come after the 0.4 s wait";

    const State& open = at("open");
    for (const char* id : {"save", "load", "backlog", "skipmode", "quicksave", "quickload", "gameendbtn", "close", "guiclose"}) {
        EXPECT_NE(open.connect(id), "") << id;
        EXPECT_EQ(open.picture(id).find("_.png"), std::string::npos) << id;
    }
    EXPECT_EQ((*open.node("guiclose"))["opacity"], 255);
    EXPECT_EQ((*open.node("automode"))["value"], 50);
    EXPECT_EQ((*open.node("BGMvoice"))["value"], 100);
    EXPECT_EQ((*open.node("SEvoice"))["value"], 100);
    // The button of the current choice has an empty connect, so it cannot be chosen again. The
    // same rule holds for the window buttons.
    EXPECT_EQ(open.connect("message3"), "") << "speed 3 is current on a first run";
    EXPECT_EQ(open.connect("window1"), "") << "window 1 is current on a first run";
    for (const char* t : {"texttimer", "checkfun", "guiclosetimer"}) EXPECT_TRUE(open.timer(t)) << t;

    std::vector<std::string> typed;
    for (int f = 0; f < 40; ++f) {
        const json* label = at("preview" + std::to_string(f)).node("txt1");
        if (!label) continue;
        std::string text = (*label)["text"];
        // Equal texts in neighbouring frames are folded into one, which leaves the list of
        // distinct steps. The text has 13 characters with its blank and full stop, so 13 entries
        // mean that no step added two letters at once.
        if (typed.empty() || typed.back() != text) typed.push_back(text);
    }
    ASSERT_EQ(typed.size(), 13u) << "one letter a step";
    EXPECT_EQ(typed.front(), "텍");
    EXPECT_EQ(typed.back(), "텍스트의 재생속도입니다.");

    EXPECT_EQ(at("tappedAway").storyAt(), line) << "a tap outside the controls never reaches the game";
    // The story position alone would miss a tap that only changed how much of the line is shown,
    // so the letter count is compared as well.
    EXPECT_EQ(at("tappedAway").letters(), open.letters());

    const State& closing = at("closing");
    // The controls and the blocker go at once, while sidebar2 must survive this moment because it
    // still has to slide out. The preview label is listed here since kDrawerIds leaves it out.
    for (const char* id : {"close", "BGMvoice", "SEvoice", "automode", "txt1", "drawerblock", "save", "message1"})
        EXPECT_FALSE(closing.has(id)) << id;
    EXPECT_FALSE(closing.timer("checkfun"));
    EXPECT_TRUE(closing.has("sidebar2"));
    EXPECT_EQ((*at("slidOut").node("sidebar2"))["x"], 1600);
    EXPECT_TRUE(at("beforeHandle").has("sidebar1"));
    EXPECT_FALSE(at("beforeHandle").has("open"));
    expectDrawerGone(at("closed"));
    EXPECT_EQ(at("closed").picture("open"), "ui/open.png");
    EXPECT_GT(at("advanced").storyAt(), line) << "after the close taps reach the game";
}

// Sets the two extreme speeds in one run and measures the line that follows each, frame by frame.
// A second run then opens the drawer on the title to see that the speed was kept.
TEST_F(DrawerInPlay, SpeedOneShowsTheNextLineWholeAndSpeedFiveTypesIt) {
    // The speeds are changed over the second line: the first one's end records its own talk type
    // after the click, over the reset that the speed buttons make.
    DrawerScript s;
    s.intoPlay().tap(kFirstLineWaits, kAway);
    // The last tap at 33.5 advances the story, and the frame dumps start at that same moment so
    // that the first letters of the new line cannot be missed.
    s.tap(31.0, kHandle).tap(32.0, kSpeed[0]).dump(32.2, "speed1").tap(32.5, kClose).tap(33.5, kAway);
    for (int f = 0; f < 70; ++f) s.dump(33.5 + f / 60.0, "fast" + std::to_string(f));
    s.tap(36.0, kHandle).tap(37.0, kSpeed[4]).dump(37.2, "speed5").tap(37.5, kClose).tap(38.5, kAway);
    for (int f = 0; f < 100; ++f) s.dump(38.5 + f / 60.0, "slow" + std::to_string(f));
    PlayRun r = play(40.5, s);
    ASSERT_EQ(r.status, 0) << r.out;

    const State& one = at("speed1");
    // $text is the time for one letter in seconds, so 0 shows a line whole. The same number has to
    // reach text_rate in the dialog configurations.
    EXPECT_EQ(one.variable("$text"), 0);
    EXPECT_EQ(one.variable("$textspeed"), 1);
    EXPECT_EQ(one.variable("$texttime"), 0.91) << "button 1 leaves the period";
    EXPECT_EQ(one.picture("message1"), "barimage/number/1s.png");
    EXPECT_EQ(one.connect("message1"), "");
    EXPECT_EQ(one.connect("message3"), "msg3");
    EXPECT_EQ(one.d["dialogConfigs"]["혼잣말"]["text_rate"], 0) << "the talk configurations took the new speed";

    // The first frame that shows letters of the next line shows all of them; the box was rebuilt.
    int first = -1;
    bool boxGone = false;
    for (int f = 0; f < 70 && first < 0; ++f) {
        const State& st = at("fast" + std::to_string(f));
        // Checked before the letters, so the frame that ends the search is looked at too. A box
        // that was only refilled would never be missing from a dump.
        if (!st.has("textbox")) boxGone = true;
        // The old line still shows its letters right after the tap, so letters alone are not
        // enough: the story position must have moved past the one at the speed change.
        if (st.letters() > 0 && st.storyAt() > one.storyAt()) first = f;
    }
    ASSERT_GE(first, 0) << "the next line shows";
    EXPECT_TRUE(boxGone) << "the text box is made anew for the next line";
    // Frame 69 is the last one taken, about 1.15 s after the tap, and stands for the finished
    // line. Equal counts mean the line appeared in one piece.
    EXPECT_EQ(at("fast" + std::to_string(first)).letters(), at("fast69").letters());

    const State& five = at("speed5");
    EXPECT_EQ(five.variable("$text"), 0.04);
    EXPECT_EQ(five.variable("$textspeed"), 5);
    // The period is the typing time of the 13 preview characters plus a pause: 0.04 x 13 + 0.65 =
    // 1.17 s. The same sum with 0.02 s a letter gives the 0.91 s seen earlier. EXPECT_DOUBLE_EQ
    // allows for rounding in the sum.
    EXPECT_DOUBLE_EQ(five.variable("$texttime").get<double>(), 0.04 * 13 + 0.65);
    EXPECT_EQ(five.d["dialogConfigs"]["혼잣말"]["text_rate"], 0.04);
    int start = -1;
    for (int f = 0; f < 100 && start < 0; ++f) {
        const State& st = at("slow" + std::to_string(f));
        if (st.letters() > 0 && st.storyAt() > five.storyAt()) start = f;
    }
    ASSERT_GE(start, 0);
    // The measurement below reads the dump 30 frames after the start, and only slow0 to slow99
    // exist.
    ASSERT_LT(start + 30, 100);
    // 0.5 s of typing at 0.04 s a letter.
    int typed = at("slow" + std::to_string(start + 30)).letters() - at("slow" + std::to_string(start)).letters();
    // 0.5 / 0.04 is 12.5, so 12 or 13 letters are expected. One more is allowed on either side for
    // where the frames fall against the letter steps.
    EXPECT_GE(typed, 11);
    EXPECT_LE(typed, 14);

    EXPECT_EQ(stored()["$textspeed"], 5);
    DrawerScript again;
    again.tap(kTitleReady, kHandle).dump(17.0, "reopened");
    r = play(17.5, again);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(at("reopened").picture("message5"), "barimage/number/5s.png");
    EXPECT_EQ(at("reopened").variable("$text"), 0.04);
}

// Choosing a window changes the 대화 record and no other, and the box on screen keeps its place on
// the next line. The restart then shows that the choice is kept while the record itself is not.
TEST_F(DrawerInPlay, WindowThreeMovesOnlyTheDefaultConfigurationAndIsKept) {
    DrawerScript s;
    s.intoPlay().tap(kFirstLineWaits, kHandle).dump(28.8, "open").tap(29.0, kWindow[2]).dump(29.2, "window3");
    s.tap(29.5, kClose).tap(30.5, kAway).dump(32.0, "nextLine");
    PlayRun r = play(32.5, s);
    ASSERT_EQ(r.status, 0) << r.out;

    const State& w = at("window3");
    EXPECT_EQ(w.variable("$windowfun"), 3);
    EXPECT_EQ(w.connect("window3"), "");
    // The three buttons that are not chosen must have their macros, including window 1, which was
    // the current one before the tap.
    for (int i : {1, 2, 4}) EXPECT_EQ(w.connect("window" + std::to_string(i)), "windowset" + std::to_string(i));
    const json& talk = w.d["dialogConfigs"]["대화"];
    EXPECT_EQ(talk["x"], 0);
    EXPECT_EQ(talk["y"], 340);
    EXPECT_EQ(talk["name"]["x"], -82);
    EXPECT_EQ(talk["name"]["y"], 290);
    // The records from before the tap are the reference. Each one except 대화 must be equal as a
    // whole, so a changed field in another record is caught without naming it.
    const json& before = at("open").d["dialogConfigs"];
    for (const auto& [id, record] : before.items()) {
        if (id == "대화") continue;
        EXPECT_EQ(w.d["dialogConfigs"][id], record) << id;
    }
    const json* was = at("open").node("KOVA_dialog_background");
    const json* now = at("nextLine").node("KOVA_dialog_background");
    // node gives a pointer that is null when the id is not in the dump, so both are checked before
    // they are dereferenced.
    ASSERT_TRUE(was && now);
    EXPECT_EQ((*now)["x"], (*was)["x"]);
    EXPECT_EQ((*now)["y"], (*was)["y"]);
    EXPECT_GT(at("nextLine").storyAt(), at("window3").storyAt());

    DrawerScript again;
    again.tap(kTitleReady, kHandle).dump(17.0, "reopened");
    r = play(17.5, again);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(at("reopened").connect("window3"), "");
    EXPECT_EQ(at("reopened").connect("window1"), "windowset1");
    // On the title after the restart y is 710, not the 340 set by window 3, although the button
    // still shows 3 as chosen. Only the choice survives the restart.
    EXPECT_EQ(at("reopened").d["dialogConfigs"]["대화"]["y"], 710) << "the library makes it afresh";
}

// Switching auto-read on takes the drawer down by the dump 0.02 s later, whereas switching it off
// leaves the drawer open. The 0.25 s dumps in between are used to measure how long a finished line
// waits.
TEST_F(DrawerInPlay, AutoReadClosesTheDrawerAdvancesAndStopsAgain) {
    DrawerScript s;
    s.intoPlay().tap(kFirstLineWaits, kHandle).tap(29.0, kSwitch).dump(29.02, "on");
    // 28 dumps run from 29.1 to 35.85 and so end before the handle is tapped again at 36.2.
    for (int i = 0; i < 28; ++i) s.dump(29.1 + i * 0.25, "auto" + std::to_string(i));
    s.tap(36.2, kHandle).tap(37.0, kSwitch).dump(37.02, "off");
    for (int i = 0; i < 12; ++i) s.dump(38.0 + i * 0.25, "wait" + std::to_string(i));
    PlayRun r = play(41.5, s);
    ASSERT_EQ(r.status, 0) << r.out;
    auto storyIn = [this](const std::string& prefix, int count) {
        std::vector<int> out;
        for (int i = 0; i < count; ++i) out.push_back(at(prefix + std::to_string(i)).storyAt());
        return out;
    };

    const State& on = at("on");
    expectDrawerGone(on);
    EXPECT_EQ(on.picture("open"), "ui/open.png");
    EXPECT_EQ(on.variable("$오토여부"), 1);
    std::vector<int> lines = storyIn("auto", 28);
    // The set drops repeated positions. Three distinct ones mean that the story went on at least
    // twice without a tap.
    std::set<int> distinct(lines.begin(), lines.end());
    EXPECT_GE(distinct.size(), 3u) << "lines advance by themselves";
    // A finished line waits about $automode x 2 / 100 = 1 s before it goes.
    for (int i = 1; i + 1 < 28; ++i) {
        const State& a = at("auto" + std::to_string(i - 1));
        const State& b = at("auto" + std::to_string(i));
        // Two neighbouring dumps with the same line and the same letter count, not zero, mark a
        // line that has finished typing. Other pairs are passed over.
        if (a.storyAt() != b.storyAt() || a.letters() != b.letters() || a.letters() == 0) continue;
        int waited = 0;
        // Counts the further dumps on the same line. A wait of 1 s is four dumps of 0.25 s, and
        // the pair that was found already uses up part of it, hence the range of 2 to 5. Only the
        // first finished line is measured.
        for (int j = i + 1; j < 28 && at("auto" + std::to_string(j)).storyAt() == a.storyAt(); ++j) ++waited;
        EXPECT_GE(waited, 2) << "at dump " << i;
        EXPECT_LE(waited, 5) << "at dump " << i;
        break;
    }

    const State& off = at("off");
    EXPECT_TRUE(off.has("drawerblock")) << "switching off leaves the drawer up";
    EXPECT_EQ(off.picture("automodeoff"), "barimage/switchoff.png");
    EXPECT_EQ(off.variable("$오토여부"), 0);
    std::vector<int> waiting = storyIn("wait", 12);
    EXPECT_EQ(std::set<int>(waiting.begin(), waiting.end()).size(), 1u) << "lines wait again";
}

// Auto-read is switched on, the drawer is opened again and then hidden. The line has to stand
// still while hidden, and go on only after the restoring tap and a full delay.
TEST_F(DrawerInPlay, HidingStopsAutoReadAndTheRestoreStartsItAgainWithItsDelay) {
    DrawerScript s;
    s.intoPlay().tap(kFirstLineWaits, kHandle).tap(29.0, kSwitch).tap(36.2, kHandle);
    s.tap(37.2, kHide).dump(37.25, "hidden");
    // Ten dumps cover 2.25 s, more than twice the 1 s auto-read delay, so auto-read left running
    // would show up as an advance.
    for (int i = 0; i < 10; ++i) s.dump(37.5 + i * 0.25, "hid" + std::to_string(i));
    s.tap(40.3, kAway).dump(40.32, "restored").dump(40.8, "soon").dump(42.5, "later");
    PlayRun r = play(43, s);
    ASSERT_EQ(r.status, 0) << r.out;

    const State& hidden = at("hidden");
    for (const auto& id : kDrawerIds) EXPECT_FALSE(hidden.has(id)) << id;
    EXPECT_FALSE(hidden.has("open"));
    EXPECT_TRUE(hidden.has("touchback"));
    // The text box is moved off to the left and the dialog background is made invisible. Neither
    // is removed, so the restore can bring back the same nodes, the box at x 617.
    EXPECT_EQ((*hidden.node("textbox"))["x"], -900);
    EXPECT_FALSE((*hidden.node("KOVA_dialog_background"))["visible"].get<bool>());
    const int line = at("hid0").storyAt();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(at("hid" + std::to_string(i)).storyAt(), line) << "hidden, nothing advances";

    const State& back = at("restored");
    EXPECT_TRUE(back.has("drawerblock"));
    EXPECT_FALSE(back.has("touchback"));
    EXPECT_EQ(back.picture("automodeoff"), "barimage/switchon.png");
    EXPECT_EQ((*back.node("textbox"))["x"], 617);
    EXPECT_TRUE((*back.node("KOVA_dialog_background"))["visible"].get<bool>());
    EXPECT_EQ(back.storyAt(), line) << "the tap that restores does not advance";
    // 40.8 is 0.5 s after the restoring tap, half the delay. By 42.5, 2.2 s after it, the line
    // must have gone.
    EXPECT_EQ(at("soon").storyAt(), line) << "the line waits the auto-read delay first";
    EXPECT_GT(at("later").storyAt(), line) << "auto-read runs again";
}

// Saves at one line, reads on, and loads again. The drawer closes for the save but stays up under
// the bloom of the load.
TEST_F(DrawerInPlay, QuickSaveThenQuickLoadBringsTheSavedLineBack) {
    DrawerScript s;
    s.intoPlay().tap(kFirstLineWaits, kHandle).dump(28.8, "saving").tap(29.0, kQuickSave);
    s.dump(29.2, "closing").dump(30.0, "banner").dump(31.0, "saved");
    // The two taps move the story away from the saved line. Without the check that it moved, a
    // load that did nothing could pass as one that worked.
    s.tap(31.5, kAway).tap(32.5, kAway).dump(33.2, "later");
    s.tap(33.5, kHandle).tap(34.5, kQuickLoad).dump(35.0, "bloom").dump(39.0, "loaded");
    PlayRun r = play(39.5, s);
    ASSERT_EQ(r.status, 0) << r.out;
    const int savedLine = at("saving").storyAt();
    EXPECT_EQ(at("banner").picture("nicesave"), "barimage/quicksave.png");
    EXPECT_FALSE(at("banner").has("drawerblock"));
    EXPECT_FALSE(at("saved").has("nicesave"));
    EXPECT_TRUE(fs::exists(slot(100000) / "screenshot.png"));
    EXPECT_GT(at("later").storyAt(), savedLine);
    EXPECT_TRUE(at("bloom").has("필터1"));
    EXPECT_TRUE(at("bloom").has("drawerblock")) << "the drawer stays up under the bloom";
    const State& loaded = at("loaded");
    EXPECT_EQ(loaded.storyAt(), savedLine);
    EXPECT_FALSE(loaded.has("drawerblock"));
    EXPECT_FALSE(loaded.has("필터1"));
    EXPECT_EQ(loaded.picture("open"), "ui/open.png");
}

// Save, backlog and load replace the drawer with their screen, so each is closed before the handle
// is tapped for the next button. Skip comes last because it leaves the game skipping.
TEST_F(DrawerInPlay, ScreenButtonsOpenTheirScreensAfterTheClose) {
    DrawerScript s;
    s.intoPlay();
    s.tap(28.0, kHandle).tap(29.0, kSave).dump(30.0, "save").tap(30.2, {50, 110});
    s.tap(31.0, kHandle).tap(32.0, kBacklog).dump(32.7, "backlog").tap(33.2, {100, 100});
    s.tap(34.0, kHandle).tap(35.0, kLoad).dump(36.0, "load").tap(36.3, {50, 110});
    // The exit prompt lies over a drawer that stays open, so No removes the prompt only and the
    // drawer needs its own close before the handle can be tapped again.
    s.tap(37.0, kHandle).tap(38.0, kGameEnd).dump(38.5, "exit").tap(39.0, kPromptNo).tap(39.5, kClose);
    s.tap(40.5, kHandle).tap(41.5, kSkip).dump(42.2, "skip");
    PlayRun r = play(42.5, s);
    ASSERT_EQ(r.status, 0) << r.out;
    struct Case {
        const char* dump;
        const char* screenNode;
    };
    for (const Case& c : {Case{"save", "closebtnl"}, Case{"backlog", "백로그닫기"}, Case{"load", "closebtnl"}}) {
        const State& st = at(c.dump);
        EXPECT_TRUE(st.has(c.screenNode)) << c.dump;
        EXPECT_FALSE(st.has("drawerblock")) << c.dump;
        // The handle is already back while the screen is open, which shows that the drawer
        // finished its close.
        EXPECT_EQ(st.picture("open"), "ui/open.png") << c.dump;
    }
    EXPECT_TRUE(at("exit").has("gameendno"));
    EXPECT_TRUE(at("exit").has("drawerblock")) << "the exit prompt lies over the open drawer";
    EXPECT_FALSE(at("skip").has("drawerblock"));
    EXPECT_EQ(at("skip").picture("open"), "skip/skipend.png");
    EXPECT_EQ(at("skip").variable("$skipping"), 1);
}

// Pinches twice over the open drawer, once before the exit prompt and once after it was answered
// with No, as the prompt must not make the gesture work again.
TEST_F(DrawerInPlay, ThePinchNeverQuickSavesTheOpenDrawer) {
    DrawerScript s;
    s.intoPlay().tap(kFirstLineWaits, kHandle).pinch(29.0);
    s.tap(30.2, kGameEnd).dump(30.6, "prompt").tap(31.0, kPromptNo).pinch(31.5).dump(32.5, "afterNo");
    s.tap(33.0, {1190, 645}).dump(34.0, "closed");
    PlayRun r = play(34.4, s);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(at("prompt").has("gameendno"));
    EXPECT_TRUE(at("afterNo").has("drawerblock"));
    EXPECT_FALSE(at("afterNo").has("qsgesture"));
    // Has to be read before the control run below, which writes this very slot.
    EXPECT_FALSE(fs::exists(slot(100000))) << "no quick save of the open drawer";
    expectDrawerGone(at("closed"));

    // Without the drawer the same pinch saves.
    DrawerScript control;
    // Shows that the pinch does save when the drawer is closed. Without it, the check above would
    // also pass for a gesture that never worked at all.
    control.intoPlay().pinch(kFirstLineWaits);
    r = play(kFirstLineWaits + 1.0, control);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(fs::exists(slot(100000)));
}

}  // namespace
