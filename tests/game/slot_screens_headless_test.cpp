// The save and load screens played on the packed game by the real player: from the title and from
// the drawer in play, with slots written by earlier steps of the same script, taken away or spoilt
// on disk while the screens are up, and loaded again.
#include "HeadlessPlay.h"

namespace {

using namespace screentest;

constexpr const char* kLoadEmpty = "저장이 되어 있지 않아 로드 할 수 없습니다.";
constexpr const char* kSaveEmpty = "저장이 되어있지 않아요. 슬롯을 클릭해 저장하세요.";
// From the start button to the first talk line waiting fully shown.
constexpr double kFirstLine = 29;
// Fewer files than a save of the story holds open at once, enough for the rest of the game.
constexpr int kFewFiles = 64;

class SlotScreensPlayed : public SharedGame {
protected:
    // Drawer handle, then the drawer's icon once its panel is in.
    static void drawer(Script& s, double t, Spot icon) { s.tap(t, kDrawerHandle).tap(t + 1.2, icon); }
    // The save screen from the drawer, paged `down` times, and a tap on the slot: the slot is
    // written 1.2 s after `t + 2 + 0.4 * down`.
    static double saveAt(Script& s, double t, int down) {
        drawer(s, t, kDrawerSave);
        double at = t + 2;
        for (int i = 0; i < down; ++i, at += 0.4) s.tap(at, kSlotDown);
        s.tap(at, kSlotPicture);
        return at;
    }
};

TEST_F(SlotScreensPlayed, TheLoadScreenFromTheTitlePagesBySwipesAndArrowsAndWarnsAtSlotOne) {
    Script s;
    const double open = kTitleButtonsReady;
    s.tap(open, kTitleLoad).add(open + 0.8, "dump", "opened.json");
    s.swipe(open + 1.0, {900, 650}, {600, 650}).add(open + 1.5, "dump", "left.json");
    s.swipe(open + 1.7, {600, 650}, {900, 650}).add(open + 2.2, "dump", "right.json");
    for (int i = 0; i < 3; ++i) s.tap(open + 2.4 + 0.3 * i, kSlotDown);
    s.add(open + 3.5, "dump", "down3.json");
    for (int i = 0; i < 3; ++i) s.tap(open + 3.7 + 0.3 * i, kSlotUp);
    const double warn = open + 5;
    s.tap(warn, kSlotUp).add(warn + 0.5, "screenshot", "warning.png").add(warn + 0.5, "dump", "warning.json");
    s.tap(warn + 0.6, kSlotDown).swipe(warn + 0.65, {900, 650}, {600, 650}).add(warn + 0.95, "dump", "swallowed.json");
    s.tap(warn + 1.4, kSlotDown).add(warn + 1.8, "dump", "after.json");
    PlayRun r = play(warn + 2, s);
    ASSERT_EQ(r.status, 0) << r.out;

    json opened = dump("opened.json");
    EXPECT_EQ(text(opened, "title"), "슬롯 1");
    EXPECT_EQ(text(opened, "date"), kLoadEmpty);
    EXPECT_EQ(picture(opened, "saveslot"), "saveloadui/nosave.png");
    EXPECT_EQ(variable(opened, "$pagefun"), 1);
    EXPECT_EQ(text(dump("left.json"), "title"), "슬롯 2");
    EXPECT_EQ(text(dump("right.json"), "title"), "슬롯 1");
    EXPECT_EQ(text(dump("down3.json"), "title"), "슬롯 4");

    json warning = dump("warning.json");
    ASSERT_TRUE(node(warning, "warning")) << "the warning is up";
    EXPECT_TRUE(node(warning, "touchblock"));
    json swallowed = dump("swallowed.json");
    EXPECT_EQ(text(swallowed, "title"), "슬롯 1") << "neither the arrow nor a swipe answers under the warning";
    EXPECT_EQ(variable(swallowed, "$pagefun"), 1);
    json after = dump("after.json");
    EXPECT_FALSE(node(after, "warning"));
    EXPECT_EQ(text(after, "title"), "슬롯 2") << "the arrows answer again once the warning is gone";

#ifdef KOVA_GAME_DRAWS
    // The warning stands at the centre at its full size: its picture's own pixels at the same
    // offsets from its centre, the title screen beside its edges.
    auto shot = image(file("warning.png"));
    auto own = image(placeholder("saveloadui/warning.png"));
    ASSERT_TRUE(shot && own);
    ASSERT_EQ(own->width, 560);
    for (auto [dx, dy] : {std::pair{0, 0}, {-270, -70}, {270, -70}, {-270, 70}, {270, 70}, {-150, 30}, {150, -30}}) {
        EXPECT_TRUE(close(shot->at(640 + dx, 360 + dy), own->at(280 + dx, 80 + dy)))
            << "offset " << dx << "," << dy;
    }
#endif
}

TEST_F(SlotScreensPlayed, SlotsSavedFromTheDrawerInPlayShowOnTheLoadScreenAndOnlyWhileTheyHold) {
    Script s;
    s.tap(kTitleButtonsReady, kTitleStart).add(kFirstLine - 0.1, "screenshot", "line.png");
    // Slot 2, with the save screen over the line on the way.
    s.tap(kFirstLine, kDrawerHandle).tap(kFirstLine + 1.2, kDrawerSave).tap(kFirstLine + 2, kSlotDown);
    s.add(kFirstLine + 2.5, "screenshot", "over-line.png").add(kFirstLine + 2.5, "dump", "save-screen.json");
    s.tap(kFirstLine + 3, kSlotPicture).add(kFirstLine + 3.3, "dump", "banner.json");
    // Slot 3.
    saveAt(s, kFirstLine + 5, 2);
    // The load screen from the drawer.
    const double load = kFirstLine + 10;
    drawer(s, load, kDrawerLoad);
    s.tap(load + 2, kSlotDown).add(load + 2.6, "dump", "slot2.json");
    s.add(load + 2.7, "remove", "save/3/p").tap(load + 3, kSlotDown).add(load + 3.6, "dump", "spoilt3.json");
    s.tap(load + 4, kSlotUp).add(load + 4.6, "dump", "slot2again.json");
    s.add(load + 4.7, "remove", "save/2").tap(load + 5, kSlotPicture).add(load + 6.8, "dump", "gone.json");
    PlayRun r = play(load + 7, s);
    ASSERT_EQ(r.status, 0) << r.out;

    json screen = dump("save-screen.json");
    EXPECT_EQ(text(screen, "title"), "슬롯 2");
    EXPECT_EQ(text(screen, "date"), kSaveEmpty);
    EXPECT_TRUE(node(screen, "textbox")) << "a line is on screen beneath";
    EXPECT_TRUE(node(dump("banner.json"), "nicesave"));

    json slot2 = dump("slot2.json");
    EXPECT_EQ(text(slot2, "title"), "슬롯 2");
    const std::string date = text(slot2, "date");
    EXPECT_EQ(date.size(), 19 + std::string("에 저장").size()) << date;
    EXPECT_TRUE(date.ends_with("에 저장")) << date;
    EXPECT_EQ(picture(slot2, "saveslot"), "save/2/screenshot.png");
    ASSERT_TRUE(node(slot2, "saveslot"));
    EXPECT_NEAR(field(slot2, "saveslot", "scale")[0].get<double>(), 0.42, 1e-6);
    EXPECT_GT(field(slot2, "saveslot", "width").get<double>(), 0) << "the screenshot arrived";
    EXPECT_EQ(field(slot2, "saveslot", "connect"), "saveslot");

    // Its "info" reads: the slot is there, and the load would name what is wrong with it.
    json spoilt = dump("spoilt3.json");
    EXPECT_EQ(text(spoilt, "title"), "슬롯 3");
    EXPECT_TRUE(text(spoilt, "date").ends_with("에 저장")) << r.out;
    EXPECT_EQ(picture(spoilt, "saveslot"), "save/3/screenshot.png");
    EXPECT_EQ(text(dump("slot2again.json"), "date"), date);

    // Slot 2 went from the disk while it was shown: the tap does nothing and the screen stays.
    json gone = dump("gone.json");
    EXPECT_EQ(text(gone, "title"), "슬롯 2");
    EXPECT_TRUE(node(gone, "background"));
    EXPECT_FALSE(node(gone, "필터1"));
    EXPECT_EQ(r.out.find("HBX_VM_LOAD"), std::string::npos) << r.out;
    EXPECT_EQ(storyInstruction(gone), 10) << innermost(gone);
    EXPECT_FALSE(fs::exists(fs::path(writable()) / "save/2"));

    // The slot's screenshot is the line as it was, without the drawer or the save screen.
#ifdef KOVA_GAME_DRAWS
    auto line = image(file("line.png"));
    auto saved = image(fs::path(writable()) / "save/3/screenshot.png");
    auto over = image(file("over-line.png"));
    auto blank = image(placeholder("saveloadui/blank.png"));
    ASSERT_TRUE(line && saved && over && blank);
    ASSERT_EQ(saved->width, 1280);
    for (auto [x, y] : {std::pair{1198, 86}, {1198, 304}, {1000, 360}, {640, 245}, {200, 650}, {640, 690}})
        EXPECT_TRUE(close(saved->at(x, y), line->at(x, y))) << x << "," << y;
    // The slot screen lies above the text window and its line.
    for (auto [x, y] : {std::pair{640, 690}, {200, 600}, {1100, 700}}) {
        EXPECT_TRUE(close(over->at(x, y), blank->at(x, y))) << x << "," << y;
        EXPECT_FALSE(close(over->at(x, y), line->at(x, y), 4)) << "the text box shows through at " << x << "," << y;
    }
#endif
}

// Fast skip from the drawer to the first line of the shop, with its music, ended at 45 s; the
// story waits on instruction 81 from about 48 s.
constexpr double kShopLine = 49;
constexpr int kShopInstruction = 81;
void skipToTheShop(Script& s) {
    s.tap(kTitleButtonsReady, kTitleStart).tap(kFirstLine, kDrawerHandle).tap(kFirstLine + 1.2, {1198, 413});
    s.tap(45, {1210, 611});
}

TEST_F(SlotScreensPlayed, TheBacklogOverALineSilencesTheAdvanceKeyAndLeavesNoHook) {
    Script s;
    skipToTheShop(s);
    s.tap(kShopLine, kDrawerHandle).tap(kShopLine + 1.2, kDrawerBacklog).add(kShopLine + 2, "dump", "backlog.json");
    s.key(kShopLine + 2.2, 59).add(kShopLine + 2.6, "dump", "spaced.json");
    s.tap(kShopLine + 3, {100, 100}).add(kShopLine + 3.4, "dump", "closed.json");
    s.key(kShopLine + 3.6, 59).add(kShopLine + 4, "dump", "spacedAfter.json");
    PlayRun r = play(kShopLine + 4.2, s);
    ASSERT_EQ(r.status, 0) << r.out;

    json open = dump("backlog.json");
    ASSERT_TRUE(open["backlog"].is_object()) << r.out;
    EXPECT_TRUE(open["backlog"]["showing"].get<bool>());
    EXPECT_EQ(storyInstruction(open), kShopInstruction) << innermost(open);
    const json& shown = open["backlog"]["shown"];
    ASSERT_EQ(shown.size(), 10u);
    ASSERT_EQ(open["backlog"]["entries"].size(), 10u);
    for (const auto& e : open["backlog"]["entries"])
        EXPECT_TRUE(e["name"].is_null() || e["name"] == "") << e.dump() << ": no names";
    // newest lowest (script y runs down): the latest committed line first, each older one above it
    EXPECT_EQ(shown[0]["text"], open["backlog"]["entries"].back()["text"]) << open["backlog"].dump();
    for (size_t i = 0; i + 1 < shown.size(); ++i)
        EXPECT_GT(shown[i]["y"].get<double>(), shown[i + 1]["y"].get<double>()) << i;
    EXPECT_TRUE(hasHook(open, "keyHooks", "키입력감지"));

    EXPECT_EQ(storyInstruction(dump("spaced.json")), kShopInstruction) << "the space key does not advance under the backlog";
    json closed = dump("closed.json");
    EXPECT_FALSE(closed["backlog"]["showing"].get<bool>());
    EXPECT_FALSE(node(closed, "백로그배경"));
    EXPECT_FALSE(hasHook(closed, "keyHooks", "키입력감지"));
    EXPECT_EQ(storyInstruction(dump("spacedAfter.json")), kShopInstruction + 1) << "with the backlog gone it advances again";
}

TEST_F(SlotScreensPlayed, ASaveTakenWhileTheStorySleepsLoadsInPlayAndFromTheTitleAndGoesOn) {
    Script s;
    skipToTheShop(s);
    // Saved from the drawer; during the banner a tap takes the story on to a line of another type,
    // whose text box is rebuilt over two waits, and the slot is written in the second.
    const double tapped = saveAt(s, kShopLine, 1);
    s.tap(tapped + 0.7, kTextWindow).add(tapped + 1.25, "dump", "saving.json");
    const double load = tapped + 3;
    drawer(s, load, kDrawerLoad);
    s.tap(load + 2, kSlotDown).tap(load + 2.6, kSlotPicture).add(load + 2.7, "dump", "leak.json");
    s.add(load + 4.15, "dump", "restored.json").add(load + 5.5, "dump", "goneon.json");
    PlayRun r = play(load + 5.6, s);
    ASSERT_EQ(r.status, 0) << r.out;

    json saving = dump("saving.json");
    EXPECT_EQ(storyInstruction(saving), kShopInstruction + 1) << innermost(saving);
    EXPECT_NE(readFile(fs::path(writable()) / "save/2/loops").find("\"대기\""), std::string::npos)
        << "the slot holds the story asleep";
    json leak = dump("leak.json");
    EXPECT_TRUE(node(leak, "필터1")) << "the light-leak look over the screen";
    EXPECT_EQ(variable(leak, "$main"), 0);
    json restored = dump("restored.json");
    EXPECT_EQ(storyInstruction(restored), kShopInstruction + 1) << innermost(restored);
    EXPECT_FALSE(node(restored, "background")) << "the load screen went with the load";
    // by itself, after what was left of its wait, the story shows the line and waits on it
    json on = dump("goneon.json");
    EXPECT_EQ(storyInstruction(on), kShopInstruction + 1);
    EXPECT_NE(innermost(on).find("\"instruction\":12,\"macro\":\"토크\""), std::string::npos) << innermost(on);
    EXPECT_EQ(picture(on, "textbox"), "textbox/textbox1.png");
    EXPECT_TRUE(node(on, "open")) << "the drawer handle";
    EXPECT_EQ(musicFile(on), "nine-tailed girl.mp3");
    EXPECT_EQ(variable(on, "$main"), 0);

    // The same slot from the title's load button, in a new run.
    Script title;
    title.tap(kTitleButtonsReady, kTitleLoad).tap(kTitleButtonsReady + 1, kSlotDown);
    title.tap(kTitleButtonsReady + 1.6, kSlotPicture);
    title.add(kTitleButtonsReady + 5, "dump", "fromTitle.json");
    r = play(kTitleButtonsReady + 5.2, title);
    ASSERT_EQ(r.status, 0) << r.out;
    json fromTitle = dump("fromTitle.json");
    EXPECT_EQ(storyInstruction(fromTitle), kShopInstruction + 1) << innermost(fromTitle);
    EXPECT_NE(innermost(fromTitle).find("\"instruction\":12,\"macro\":\"토크\""), std::string::npos);
    EXPECT_EQ(musicFile(fromTitle), "nine-tailed girl.mp3") << "the title's music gave way to the slot's";
    EXPECT_FALSE(node(fromTitle, "mainbtn1"));
    EXPECT_TRUE(node(fromTitle, "open"));
    EXPECT_EQ(variable(fromTitle, "$main"), 0);
}

// The slots of a first run, spoilt on disk before a second: slot 2's picture cut short, slot 3 a
// copy whose "info" is no JSON.
TEST_F(SlotScreensPlayed, ASlotWithACutPictureLoadsByATapAndABrokenSlotsFaultIsPrintedOnce) {
    Script s;
    s.tap(kTitleButtonsReady, kTitleStart);
    saveAt(s, kFirstLine, 1);
    PlayRun first = play(kFirstLine + 5, s);
    ASSERT_EQ(first.status, 0) << first.out;
    EXPECT_EQ(first.out.find("not written"), std::string::npos) << "the first save into a slot\n" << first.out;
    const fs::path save = fs::path(writable()) / "save";
    const std::string png = readFile(save / "2/screenshot.png");
    ASSERT_GT(png.size(), 1000u);
    std::ofstream(save / "2/screenshot.png", std::ios::binary | std::ios::trunc) << png.substr(0, png.size() / 2);
    fs::copy(save / "2", save / "3", fs::copy_options::recursive);
    std::ofstream(save / "3/info", std::ios::binary | std::ios::trunc) << "{not json";

    Script title;
    const double t = kTitleButtonsReady + 1;
    title.tap(kTitleButtonsReady, kTitleLoad).tap(t, kSlotDown).add(t + 0.6, "dump", "cut.json");
    title.tap(t + 1, kSlotDown).add(t + 1.6, "dump", "broken.json");
    // Slot 3 is shown again on the way back and forth.
    title.tap(t + 2, kSlotUp).tap(t + 2.6, kSlotDown).tap(t + 3.2, kSlotUp);
    title.tap(t + 4, kSlotPicture).add(t + 7.5, "dump", "loaded.json");
    PlayRun r = play(t + 7.7, title);
    ASSERT_EQ(r.status, 0) << r.out;

    json cut = dump("cut.json");
    EXPECT_EQ(text(cut, "title"), "슬롯 2");
    EXPECT_TRUE(text(cut, "date").ends_with("에 저장"));
    EXPECT_EQ(picture(cut, "saveslot"), "save/2/screenshot.png");
    EXPECT_EQ(field(cut, "saveslot", "width"), 1280) << "a stand-in of the screenshot's size";
    EXPECT_NE(r.out.find("slot picture save/2/screenshot.png"), std::string::npos) << r.out;

    json broken = dump("broken.json");
    EXPECT_EQ(text(broken, "title"), "슬롯 3");
    EXPECT_EQ(text(broken, "date"), kLoadEmpty);
    size_t lines = 0;
    for (size_t at = r.out.find("저장 3을(를) 불러올 수 없습니다: info: not JSON"); at != std::string::npos;
         at = r.out.find("저장 3을(를) 불러올 수 없습니다", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << r.out;

    json loaded = dump("loaded.json");
    EXPECT_EQ(r.out.find("저장 2을(를) 불러올 수 없습니다"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("(Load called clear point)"), std::string::npos) << r.out;
    EXPECT_EQ(storyInstruction(loaded), 10) << innermost(loaded);
    EXPECT_FALSE(node(loaded, "mainbtn1")) << "the title went with the load";
}

// Slot 2 written in a first run; in a second, the player may hold few files open at once, so the
// same save over it cannot be written.
TEST_F(SlotScreensPlayed, AnOverwriteThatFailsSaysSoAndLeavesTheOldSlot) {
    Script s;
    s.tap(kTitleButtonsReady, kTitleStart);
    saveAt(s, kFirstLine, 1);
    PlayRun first = play(kFirstLine + 5, s);
    ASSERT_EQ(first.status, 0) << first.out;
    const std::string info = readFile(fs::path(writable()) / "save/2/info");
    ASSERT_FALSE(info.empty()) << first.out;

    Script again;
    again.tap(kTitleButtonsReady, kTitleStart);
    const double at = saveAt(again, kFirstLine, 1);
    again.add(at + 1.6, "dump", "failed.json");
    PlayRun r = play(at + 2, again, {"/usr/bin/prlimit", "--nofile=" + std::to_string(kFewFiles), "--"});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("저장 2: cannot create"), std::string::npos) << r.out;
    json failed = dump("failed.json");
    EXPECT_EQ(text(failed, "savefail"), "저장하지 못했습니다.") << r.out;
    EXPECT_FALSE(node(failed, "nicesave"));
    EXPECT_EQ(readFile(fs::path(writable()) / "save/2/info"), info);
}

TEST_F(SlotScreensPlayed, ASaveIntoAFolderThatCannotBeWrittenSaysSo) {
    writeWritable("save", "a file where the save folder should be");
    Script s;
    s.tap(kTitleButtonsReady, kTitleStart);
    const double at = saveAt(s, kFirstLine, 1);
    s.add(at + 1.6, "dump", "failed.json").add(at + 3.2, "dump", "later.json");
    PlayRun r = play(at + 3.5, s);
    ASSERT_EQ(r.status, 0) << r.out;
    json failed = dump("failed.json");
    EXPECT_EQ(text(failed, "savefail"), "저장하지 못했습니다.") << r.out;
    EXPECT_FALSE(node(failed, "nicesave"));
    EXPECT_FALSE(node(dump("later.json"), "savefail")) << "the message goes after 1.5 s";
}

}  // namespace
