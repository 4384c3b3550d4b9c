// The drawer's quick load run by the machine with the slot store modelled: the slot is checked again
// right before the load, so one that went during the bloom shows the banner instead of a blank load.
#include <gtest/gtest.h>

#include "ScreenMachine.h"

namespace {

using QuickLoad = gametest::ScreenMachine;

TEST_F(QuickLoad, LoadsTheSlotThatIsStillThereAfterTheBloom) {
    vm.assign("$main", vm::Value(1.0));
    slots["100000"] = "2024-05-01 12:00:00";
    open("서랍.hbx");
    advance(0.5);
    tap("quickload");
    advance(2.5);
    EXPECT_TRUE(called("필터", {{"아이디", "필터1"}, {"타입", "빛번짐"}}));
    EXPECT_TRUE(called("불러오기", {{"번호", "100000"}}));
    EXPECT_EQ(var("$main"), "0");
    EXPECT_FALSE(called("이미지수정", {{"아이디", "nicesave"}}));
}

TEST_F(QuickLoad, ASlotGoneDuringTheBloomShowsTheBannerInsteadOfLoading) {
    slots["100000"] = "2024-05-01 12:00:00";
    open("서랍.hbx");
    advance(0.5);
    tap("quickload");
    advance(1.0);
    ASSERT_TRUE(called("필터", {{"아이디", "필터1"}}));
    slots.erase("100000");
    advance(2.0);
    EXPECT_FALSE(called("불러오기"));
    EXPECT_TRUE(called("필터삭제", {{"아이디", "필터1"}}));
    EXPECT_EQ(lastArg("이미지수정", "nicesave", "파일명"), "barimage/noquicksave.png");
    EXPECT_EQ(lastArg("이미지수정", "open", "파일명"), "ui/open.png");
}

TEST_F(QuickLoad, WithoutASlotTheDrawerClosesAndTheBannerShows) {
    open("서랍.hbx");
    advance(0.5);
    tap("quickload");
    advance(1.0);
    EXPECT_FALSE(called("필터"));
    EXPECT_FALSE(called("불러오기"));
    EXPECT_TRUE(called("삭제", {{"아이디", "drawerblock"}}));
    EXPECT_EQ(lastArg("이미지수정", "nicesave", "파일명"), "barimage/noquicksave.png");
}

}  // namespace
