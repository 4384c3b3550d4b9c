// The save screen and the two load screens run by the machine: which slot each shows, paging,
// the first-slot warning, the hidden slot, loading and saving, with the slot store modelled.
#include <gtest/gtest.h>

#include "ScreenMachine.h"

namespace {

using gametest::ScreenMachine;

// What differs between the three slot screens; the loops below hold every other expectation to be
// the same for all of them. The text is what the "date" line must show for a slot with no save.
// The flag picks the expected jump of the slot picture: the bookmark "saveslot" when an empty slot
// still answers a tap, "(none)" when it must not.
struct SlotScreen {
    const char* module;
    const char* emptyText;
    bool emptySlotTaps;  // the save screen saves into an empty slot
};
const SlotScreen kSlotScreens[] = {
    {"저장.hbx", "저장이 되어있지 않아요. 슬롯을 클릭해 저장하세요.", true},
    {"로드.hbx", "저장이 되어 있지 않아 로드 할 수 없습니다.", false},
    {"로드2.hbx", "저장이 되어 있지 않아 로드 할 수 없습니다.", false},
};
// The two load screens alone, for what the save screen does not share: loading a slot and the
// hidden slot below slot 1.
const char* const kLoadScreens[] = {"로드.hbx", "로드2.hbx"};

using SlotScreens = ScreenMachine;

// The page variable starts at 7, so reading 1 after the opening shows that the screen resets it
// rather than finding it at 1 by luck. The recorded calls are dropped for each screen, since the
// check for no plain image command covers the whole record.
TEST_F(SlotScreens, OpenOnSlotOneWhateverWasShownBefore) {
    for (const auto& s : kSlotScreens) {
        SCOPED_TRACE(s.module);
        calls.clear();
        vm.assign("$pagefun", vm::Value(7.0));
        open(s.module);
        advance(0.5);
        EXPECT_EQ(var("$pagefun"), "1");
        EXPECT_EQ(lastArg("텍스트", "title", "내용"), "슬롯 1");
        EXPECT_EQ(lastArg("텍스트", "date", "내용"), s.emptyText);
        EXPECT_EQ(lastArg("이미지수정", "saveslot", "파일명"), "saveloadui/nosave.png");
        EXPECT_EQ(lastArg("이미지수정", "saveslot", "북마크이동"), s.emptySlotTaps ? "saveslot" : "(none)");
        // every picture lies above the text window: the game's image command on the interface layer
        EXPECT_TRUE(callsOf("이미지").empty());
        // at() throws when the argument is absent, so a picture drawn with no layer given fails
        // here just as one on the wrong layer does.
        for (const auto& c : callsOf("이미지수정")) EXPECT_EQ(c.args.at("GUI"), "예") << c.args.at("아이디");
    }
}

// The slot model maps a slot number, as text, to its save date. The screen opens on slot 1, so one
// tap down reaches the only filled slot, and the date line is the stored date with "에 저장" put
// after it.
TEST_F(SlotScreens, SavedSlotShowsItsScreenshotAndDate) {
    slots["2"] = "2024-05-01 12:00:00";
    for (const auto& s : kSlotScreens) {
        SCOPED_TRACE(s.module);
        open(s.module);
        advance(0.5);
        tap("down");
        EXPECT_EQ(lastArg("텍스트", "title", "내용"), "슬롯 2");
        EXPECT_EQ(lastArg("텍스트", "date", "내용"), "2024-05-01 12:00:00에 저장");
        EXPECT_EQ(lastArg("이미지수정", "saveslot", "파일명"), "save/2/screenshot.png");
        EXPECT_EQ(lastArg("이미지수정", "saveslot", "크기"), "0.42,0.42");
        EXPECT_EQ(lastArg("이미지수정", "saveslot", "북마크이동"), "saveslot");
        EXPECT_TRUE(called("삭제", {{"아이디", "saveslot"}, {"효과", "줌인페이드"}}));
    }
}

// The page is followed through both kinds of paging: three taps down go from 1 to 4, a left swipe
// on to 5, and two right swipes back to 3.
TEST_F(SlotScreens, ArrowsAndHorizontalSwipesPage) {
    for (const auto& s : kSlotScreens) {
        SCOPED_TRACE(s.module);
        open(s.module);
        advance(0.5);
        tap("down");
        tap("down");
        tap("down");
        EXPECT_EQ(lastArg("텍스트", "title", "내용"), "슬롯 4");
        gesture("왼쪽");
        EXPECT_EQ(var("$pagefun"), "5");
        gesture("오른쪽");
        gesture("오른쪽");
        EXPECT_EQ(var("$pagefun"), "3");
        EXPECT_EQ(lastArg("텍스트", "title", "내용"), "슬롯 3");
        // Gestures other than the horizontal swipes must run no command at all, not even a redraw
        // of the same slot, so the record is compared from this point on.
        size_t before = mark();
        for (const char* g : {"위쪽", "아래쪽", "축소", "확대", "롱터치", "터치"}) gesture(g);
        EXPECT_TRUE(commandsSince(before).empty());
        EXPECT_EQ(var("$pagefun"), "3");
    }
}

// The record is cleared for each screen because the test also checks that the blocker is not yet
// removed; a removal left over from the screen before would break that check.
TEST_F(SlotScreens, UpAtSlotOneWarnsForASecondUnderABlocker) {
    for (const auto& s : kSlotScreens) {
        SCOPED_TRACE(s.module);
        calls.clear();
        open(s.module);
        advance(0.5);
        tap("up");
        EXPECT_EQ(var("$pagefun"), "1");
        EXPECT_TRUE(called("이전터치막기", {{"아이디", "touchblock"}}));
        EXPECT_EQ(lastArg("이미지수정", "warning", "위치"), "화면중앙");
        EXPECT_EQ(lastArg("이미지수정", "warning", "크기"), "0.5,0.5");
        EXPECT_TRUE(called("애니메이션", {{"아이디", "warning"}, {"타입", "크기"}, {"크기", "1.0,1.0"}, {"시간", "0.3"},
                                        {"가속", "엘라스틱아웃"}}));
        // The two waits bracket the one second: at 0.9 s the blocker must still be up, at 1.1 s
        // both it and the warning must have been removed.
        advance(0.9);
        EXPECT_FALSE(called("삭제", {{"아이디", "touchblock"}}));
        advance(0.2);
        EXPECT_TRUE(called("삭제", {{"아이디", "touchblock"}}));
        EXPECT_TRUE(called("삭제", {{"아이디", "warning"}, {"효과", "페이드"}, {"효과시간", "0.1"}}));
        EXPECT_EQ(lastArg("텍스트", "title", "내용"), "슬롯 1");
    }
}

TEST_F(SlotScreens, TheSaveScreenPagesPastTheQuickSaveSlotTheLoadScreensShowIt) {
    // The start is a number because it is put into the script variable; the target is text because
    // variables and recorded arguments are compared as strings.
    struct Case {
        const char* module;
        double from;
        const char* tap;
        const char* to;
    };
    // Slot 100000 is approached from both sides: the save screen jumps from 99999 to 100001 and
    // back, while the load screens stop on it.
    const Case cases[] = {
        {"저장.hbx", 99999, "down", "100001"},  {"저장.hbx", 100001, "up", "99999"},
        {"로드.hbx", 99999, "down", "100000"},  {"로드.hbx", 100001, "up", "100000"},
        {"로드2.hbx", 99999, "down", "100000"}, {"로드2.hbx", 100001, "up", "100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.module) + " " + c.tap);
        open(c.module);
        advance(0.5);
        // Set after the opening, which would put the page back to 1.
        vm.assign("$pagefun", vm::Value(c.from));
        tap(c.tap);
        EXPECT_EQ(var("$pagefun"), c.to);
        // The last slot check must ask for the slot arrived at, so the screen looks up the same
        // slot that its page variable names.
        EXPECT_EQ(callsOf("저장체크").back().args.at("번호"), c.to);
    }
}

// With $endfun at 1 the lowest page of the load screens is 0 instead of 1. Going up from there
// warns and leaves the page at 0, as slot 1 does otherwise.
TEST_F(SlotScreens, TheHiddenSlotLiesBelowSlotOneWhileEndfunIsOne) {
    vm.assign("$endfun", vm::Value(1.0));
    for (const char* module : kLoadScreens) {
        SCOPED_TRACE(module);
        open(module);
        advance(0.5);
        tap("up");
        EXPECT_EQ(var("$pagefun"), "0");
        EXPECT_EQ(lastArg("텍스트", "title", "내용"), "눈꽃 지는 밤");
        EXPECT_EQ(lastArg("텍스트", "date", "내용"), "??????에 저장");
        EXPECT_EQ(lastArg("이미지수정", "saveslot", "파일명"), "IMAGE/savess.png");
        EXPECT_EQ(lastArg("이미지수정", "saveslot", "크기"), "0.42,0.42");
        EXPECT_EQ(lastArg("이미지수정", "saveslot", "북마크이동"), "easterstart");
        // Counted before and after, because the record is not cleared between the two screens and
        // may already hold a warning.
        size_t warnings = callsOf("이전터치막기").size();
        tap("up");
        EXPECT_EQ(callsOf("이전터치막기").size(), warnings + 1) << "up on the hidden slot warns";
        EXPECT_EQ(var("$pagefun"), "0");
        // Lets the one-second warning run out before the next tap.
        advance(1.2);
        tap("down");
        EXPECT_EQ(var("$pagefun"), "1");
        EXPECT_EQ(lastArg("텍스트", "title", "내용"), "슬롯 1");
    }
    // the save screen has no hidden slot
    open("저장.hbx");
    advance(0.5);
    tap("up");
    EXPECT_EQ(var("$pagefun"), "1");
    EXPECT_EQ(lastArg("이미지수정", "warning", "파일명"), "saveloadui/warning.png");
}

// The whole command list is compared, so order counts and an extra command fails: the slot is
// checked again, the swipe handler released and the filter laid on before the load, which comes
// last.
TEST_F(SlotScreens, ATapOnASavedSlotLoadsItUnderTheLightLeak) {
    for (const char* module : kLoadScreens) {
        SCOPED_TRACE(module);
        slots = {{"2", "2024-05-01 12:00:00"}};
        vm.assign("$main", vm::Value(1.0));
        open(module);
        advance(0.5);
        tap("down");
        size_t from = mark();
        tap("saveslot");
        EXPECT_EQ(commandsSince(from), (std::vector<std::string>{"저장체크", "터치제스처해제", "효과음", "대사지우기", "필터",
                                                                 "불러오기"}));
        EXPECT_TRUE(called("필터", {{"아이디", "필터1"}, {"타입", "빛샘"}, {"강도", "50"}, {"시간", "0"}}));
        EXPECT_EQ(lastArg("터치제스처해제", "saveges", "아이디"), "saveges");
        EXPECT_EQ(callsOf("불러오기").back().args.at("번호"), "2");
        EXPECT_EQ(var("$main"), "0");
    }
}

// The slot is emptied after it was drawn, so the picture still answers a tap. The fresh check must
// end the matter there: nothing follows it, and $main keeps its 1.
TEST_F(SlotScreens, ASlotThatHasGoneSinceItWasDrawnDoesNothing) {
    for (const char* module : kLoadScreens) {
        SCOPED_TRACE(module);
        slots = {{"2", "2024-05-01 12:00:00"}};
        vm.assign("$main", vm::Value(1.0));
        open(module);
        advance(0.5);
        tap("down");
        slots.clear();
        size_t from = mark();
        tap("saveslot");
        EXPECT_EQ(commandsSince(from), std::vector<std::string>{"저장체크"});
        EXPECT_EQ(var("$main"), "1");
    }
}

// The chapter title variable becomes the title of the save. Straight after the tap the screen is
// down and the banner is on its way from x -320 to 640, but the slot is written only later, within
// 1.25 s.
TEST_F(SlotScreens, SavingTakesTheScreenDownShowsTheBannerAndWritesTheSlot) {
    vm.vars().set("챕터제목", vm::Value("본편"));
    open("저장.hbx");
    advance(0.5);
    tap("down");
    size_t from = mark();
    tap("saveslot");
    for (const char* id : {"saveslot", "background", "title", "date", "closebtnl", "up", "down", "blank", "tb"})
        EXPECT_TRUE(called("삭제", {{"아이디", id}})) << id;
    EXPECT_TRUE(called("터치제스처해제", {{"아이디", "saveges"}}));
    EXPECT_EQ(callsOf("스크린샷").back().args.at("파일명"), "save/2/screenshot.png");
    EXPECT_EQ(lastArg("이미지수정", "nicesave", "위치"), "-320,360");
    EXPECT_TRUE(called("애니메이션", {{"아이디", "nicesave"}, {"타입", "이동"}, {"위치", "640,360"}, {"시간", "0.5"},
                                    {"가속", "백아웃"}}));
    EXPECT_TRUE(callsOf("저장").empty()) << "the banner shows before the slot is written";
    advance(1.25);
    ASSERT_EQ(callsOf("저장").size(), 1u);
    // The full argument map is compared, so an argument beyond the number and the title would fail
    // too.
    EXPECT_EQ(callsOf("저장").back().args, (std::map<std::string, std::string>{{"번호", "2"}, {"저장제목", "본편"}}));
    EXPECT_TRUE(slots.count("2"));
    advance(2);
    EXPECT_FALSE(called("텍스트", {{"아이디", "savefail"}}));
    EXPECT_GT(mark(), from);
}

// A save counts as failed both when no slot appears and when one appears without a date. Record
// and slots are emptied for each case, so exactly one save call is expected and nothing saved
// earlier can pass for success.
TEST_F(SlotScreens, ASaveThatDidNotLandSaysSo) {
    struct Case {
        const char* what;
        bool fails, undated;
    };
    for (const Case c : {Case{"no slot written", true, false}, Case{"a slot without a date", false, true}}) {
        SCOPED_TRACE(c.what);
        calls.clear();
        slots.clear();
        saveFails = c.fails;
        savesUndated = c.undated;
        open("저장.hbx");
        advance(0.5);
        tap("saveslot");
        advance(1.25);
        ASSERT_EQ(callsOf("저장").size(), 1u);
        EXPECT_TRUE(called("텍스트", {{"아이디", "savefail"}, {"내용", "저장하지 못했습니다."}, {"위치", "640,360"}}));
        // The message must still stand 2.65 s after the tap and be gone by 2.85 s.
        advance(1.4);
        EXPECT_FALSE(called("삭제", {{"아이디", "savefail"}}));
        advance(0.2);
        EXPECT_TRUE(called("삭제", {{"아이디", "savefail"}}));
    }
}

TEST_F(SlotScreens, CloseRemovesTheScreenAndItsHooks) {
    for (const auto& s : kSlotScreens) {
        SCOPED_TRACE(s.module);
        calls.clear();
        open(s.module);
        advance(0.5);
        tap("close");
        for (const char* id : {"saveslot", "background", "title", "date", "closebtnl", "up", "down", "blank"})
            EXPECT_TRUE(called("삭제", {{"아이디", id}, {"효과", "페이드"}})) << id;
        // Unlike the other parts of the screen, this one goes without a fade.
        EXPECT_EQ(lastArg("삭제", "tb", "효과"), "(none)");
        EXPECT_TRUE(called("터치제스처해제", {{"아이디", "saveges"}}));
        EXPECT_TRUE(called("효과음", {{"아이디", "sye"}, {"파일명", "btn.ogg"}}));
    }
}

TEST_F(SlotScreens, TheHiddenSlotLeadsToItsSceneAndATapThereToTheTitle) {
    vm.assign("$endfun", vm::Value(1.0));
    vm.assign("$main", vm::Value(1.0));
    for (const char* module : kLoadScreens) {
        SCOPED_TRACE(module);
        // The tap that ends the scene sets this to 1, so it goes back to 0 for each screen;
        // otherwise the second round would start with the result already there.
        vm.vars().set("타이틀실행", vm::Value(0.0));
        calls.clear();
        open(module);
        advance(0.5);
        tap("up");
        size_t from = mark();
        tap("easterstart");
        EXPECT_EQ(var("$main"), "0");
        // The list ends at the wait, where the script rests until time is advanced.
        EXPECT_EQ(commandsSince(from),
                  (std::vector<std::string>{"터치제스처해제", "효과음", "대사지우기", "배경음끄기", "필터", "대기"}));
        // The filter goes within the first 0.25 s while the old screen is still there; the screen
        // is cleared for the scene by 1.6 s.
        advance(0.25);
        EXPECT_TRUE(called("필터삭제", {{"아이디", "필터1"}, {"시간", "0"}}));
        EXPECT_FALSE(called("화면초기화"));
        advance(1.35);
        ASSERT_TRUE(called("화면초기화"));
        EXPECT_EQ(lastArg("이미지", "easteregg", "파일명"), "IMAGE/savess.png");
        EXPECT_EQ(lastArg("이미지", "easteregg", "북마크이동"), "easteregg_end");
        EXPECT_EQ(lastArg("텍스트", "eastertitle", "내용"), "눈꽃 지는 밤");
        EXPECT_EQ(var("타이틀실행"), "0");
        tap("easteregg_end");
        EXPECT_EQ(var("타이틀실행"), "1");
    }
}

}  // namespace
