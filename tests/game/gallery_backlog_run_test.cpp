// The backlog screen and the gallery with its two panels run by the machine, with the replay
// scenes they lead to.
#include <gtest/gtest.h>

#include "ScreenMachine.h"

namespace {

using gametest::ScreenMachine;

using BacklogScreen = ScreenMachine;

// Checks the exact order of commands on opening and on closing, and calls the key hook's macro in
// between. Closing must release the key hook as well as remove the nodes.
TEST_F(BacklogScreen, ShowsTheBacklogOverItsPictureAndClosesWithoutLeavingItsKeyHook) {
    open("로그.hbx");
    // The touch blocker comes first, so the screen below is covered before the first picture is
    // shown.
    EXPECT_EQ(commandsSince(0), (std::vector<std::string>{"이전터치막기", "이미지수정", "이미지수정", "백로그설정", "백로그",
                                                          "키입력"}));
    EXPECT_TRUE(called("이전터치막기", {{"아이디", "백로그터치막기"}}));
    EXPECT_TRUE(called("이미지수정", {{"아이디", "백로그배경"}, {"파일명", "backlog/bg.png"}, {"크기", "화면맞춤"}, {"GUI", "예"}}));
    EXPECT_TRUE(called("이미지수정", {{"아이디", "백로그닫기"}, {"파일명", "backlog/back.png"}, {"위치", "100,100"},
                                     {"북마크이동", "백로그닫기"}, {"GUI", "예"}}));
    EXPECT_EQ(callsOf("백로그설정").back().args,
              (std::map<std::string, std::string>{{"줄간격", "10"}, {"폰트", "IropkeBatangM"}, {"폰트크기", "30"},
                                                  {"이름위치", "150"}, {"폰트색상", "255,255,255"}}));
    EXPECT_EQ(callsOf("백로그").back().args, (std::map<std::string, std::string>{{"x", "280"}, {"y", "600"}, {"너비", "900"}}));
    EXPECT_TRUE(called("키입력", {{"아이디", "키입력감지"}, {"매크로", "백로그매크로"}}));

    // what the key hook starts is there and does nothing: no module is looked for, nothing printed
    size_t from = mark();
    size_t lines = printed.size();
    // Called directly, as the key hook would do it. It adds no command, so the list checked after
    // the close tap still holds only the commands of the close.
    vm.call("백로그매크로");
    EXPECT_TRUE(commandsSince(from).empty());
    EXPECT_EQ(printed.size(), lines);

    tap("백로그닫기");
    EXPECT_EQ(commandsSince(from), (std::vector<std::string>{"효과음", "삭제", "삭제", "삭제", "백로그숨김", "키입력해제"}));
    EXPECT_TRUE(called("효과음", {{"아이디", "sye"}, {"파일명", "btn.ogg"}}));
    EXPECT_TRUE(called("키입력해제", {{"아이디", "키입력감지"}}));
}

struct Gallery : ScreenMachine {
    // The 0.3 s lets the opening run on before a test taps anything.
    void openRoot() {
        open("씨지예시.hbx");
        advance(0.3);
    }
};

// The blocker must be the very first command, since a tap could otherwise still reach the title
// while the gallery's pictures fade in.
TEST_F(Gallery, TheRootBlocksTheTitleFirstAndClosesBack) {
    openRoot();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.front().command, "이전터치막기");
    EXPECT_EQ(calls.front().args.at("아이디"), "galtouchblock");
    struct Node {
        const char *id, *picture, *place, *bookmark;
    };
    // An expected (none) means that the call did not pass this argument: the background has no
    // bookmark to jump to, and none of the four pictures is marked GUI.
    for (const auto& n : {Node{"galbackground", "gallery/background.png", "화면중앙", "(none)"},
                          Node{"galclose", "gallery/close.png", "75,100", "galclose"},
                          Node{"galcg", "gallery/cg.png", "350,520", "galcg"},
                          Node{"galscene", "gallery/scene.png", "870,520", "galscene"}}) {
        SCOPED_TRACE(n.id);
        EXPECT_EQ(lastArg("이미지", n.id, "파일명"), n.picture);
        EXPECT_EQ(lastArg("이미지", n.id, "위치"), n.place);
        EXPECT_EQ(lastArg("이미지", n.id, "북마크이동"), n.bookmark);
        EXPECT_EQ(lastArg("이미지", n.id, "효과"), "페이드");
        EXPECT_EQ(lastArg("이미지", n.id, "GUI"), "(none)");
    }
    size_t from = mark();
    tap("galclose");
    // One sound and five removals: the four pictures and the blocker. The blocker goes without a
    // fade, so the title can be tapped again at once.
    EXPECT_EQ(commandsSince(from), (std::vector<std::string>{"효과음", "삭제", "삭제", "삭제", "삭제", "삭제"}));
    EXPECT_EQ(lastArg("삭제", "galtouchblock", "효과"), "(none)");
    EXPECT_FALSE(called("배경음끄기")) << "the title's music plays on";
}

// Walks through each thumbnail in turn: tap, grow, full picture, tap, and all three thumbnails
// back. The calls are not cleared between rounds, so checks that must belong to one round use a
// mark or a count.
TEST_F(Gallery, CgThumbnailsGrowToFullSizeAndShrinkBack) {
    openRoot();
    tap("galcg");
    // The panel starts at y 990 and slides to 460. Its own blocker is not there yet at this moment
    // and comes only within the next 0.15 s.
    EXPECT_EQ(lastArg("이미지", "galpan", "위치"), "640,990");
    EXPECT_TRUE(called("애니메이션", {{"아이디", "galpan"}, {"타입", "이동"}, {"위치", "640,460"}, {"가속", "사인인"}}));
    EXPECT_FALSE(called("이전터치막기", {{"아이디", "galtouchblock_"}}));
    advance(0.15);
    EXPECT_TRUE(called("이전터치막기", {{"아이디", "galtouchblock_"}}));
    // While the panel is open the root's close button leads to another bookmark, galclose2, which
    // closes the whole gallery and not just the root.
    EXPECT_EQ(lastArg("이미지", "galclose", "북마크이동"), "galclose2");
    struct Thumb {
        const char *id, *picture, *place;
    };
    const Thumb thumbs[] = {{"galpan1", "IMAGE/ecg1.png", "270,470"},
                            {"galpan2", "IMAGE/ecg2_layer.png", "640,470"},
                            {"galpan3", "IMAGE/ecg3_layer.png", "1010,470"}};
    for (const auto& t : thumbs) {
        EXPECT_EQ(lastArg("이미지", t.id, "크기"), "0.25,0.25") << t.id;
        EXPECT_EQ(lastArg("이미지", t.id, "북마크이동"), t.id);
    }
    for (const auto& t : thumbs) {
        SCOPED_TRACE(t.id);
        // Counts removals of the inner blocker over the whole test so far. The number taken before
        // each tap is subtracted, as earlier rounds have already removed it once each.
        auto blockerRemovals = [&] {
            size_t n = 0;
            for (const auto& c : callsOf("삭제")) n += c.has({{"아이디", "galtouchblock__"}}) ? 1 : 0;
            return n;
        };
        size_t removed = blockerRemovals();
        size_t from = mark();
        tap(t.id);
        // The ids are compared as pointers, which is enough here because both come from the same
        // array.
        for (const auto& other : thumbs)
            if (other.id != t.id) {
                EXPECT_TRUE(called("삭제", {{"아이디", other.id}})) << other.id;
            }
        EXPECT_TRUE(called("애니메이션", {{"아이디", t.id}, {"타입", "크기"}, {"크기", "1.0,1.0"}, {"시간", "0.2"}}));
        EXPECT_TRUE(called("애니메이션", {{"아이디", t.id}, {"타입", "이동"}, {"위치", "640,360"}, {"시간", "0.2"}}));
        auto enlarging = commandsSince(from);
        ASSERT_GE(enlarging.size(), 2u);
        // The blocker has to be the last thing set up before the wait, so that no second tap gets
        // in during the 0.2 s growth.
        EXPECT_EQ(enlarging[enlarging.size() - 2], "이전터치막기");
        EXPECT_EQ(enlarging.back(), "대기");
        EXPECT_TRUE(called("이전터치막기", {{"아이디", "galtouchblock__"}}));
        advance(0.35);
        EXPECT_EQ(lastArg("이미지", t.id, "위치"), "640,360");
        // No size is passed for the full picture, so it is shown at its own size in the centre,
        // and its bookmark is now the one that shrinks it.
        EXPECT_EQ(lastArg("이미지", t.id, "크기"), "(none)");
        EXPECT_EQ(lastArg("이미지", t.id, "북마크이동"), "galpan_close");
        EXPECT_EQ(blockerRemovals(), removed + 1);
        tap("galpan_close");
        for (const auto& back : thumbs) {
            EXPECT_EQ(lastArg("이미지", back.id, "파일명"), back.picture);
            EXPECT_EQ(lastArg("이미지", back.id, "위치"), back.place);
            EXPECT_EQ(lastArg("이미지", back.id, "크기"), "0.25,0.25");
            EXPECT_EQ(lastArg("이미지", back.id, "북마크이동"), back.id);
        }
    }
    // This closes the panel only: the root's close button gets its first bookmark back and the
    // root's blocker stays.
    tap("galclose1");
    EXPECT_EQ(lastArg("이미지", "galclose", "북마크이동"), "galclose");
    EXPECT_EQ(lastArg("삭제", "galtouchblock_", "효과"), "페이드");
    EXPECT_FALSE(called("삭제", {{"아이디", "galtouchblock"}})) << "the root stays, with its blocker";
}

TEST_F(Gallery, ReplayOfTheStoryRunsItFromTheStartThenTheTitle) {
    // Set to 1 as on the title, so that the 0 expected after the tap shows that the replay changed
    // it.
    vm.assign("$main", vm::Value(1.0));
    openRoot();
    tap("galscene");
    advance(0.15);
    EXPECT_EQ(lastArg("텍스트", "galpan1text", "내용"), "본편");
    EXPECT_EQ(lastArg("텍스트", "galpan2text", "내용"), "엔딩 크레딧");
    for (const char* id : {"galpan1text", "galpan2text"}) {
        EXPECT_EQ(lastArg("텍스트", id, "색상"), "166,166,166");
        EXPECT_EQ(lastArg("텍스트", id, "글꼴"), "NanumGothicBold");
        EXPECT_EQ(lastArg("텍스트", id, "크기"), "25");
    }
    EXPECT_EQ(lastArg("이미지", "galclose", "북마크이동"), "galclose2");
    size_t from = mark();
    tap("galpan1");
    EXPECT_EQ(var("$main"), "0");
    // The music is stopped by the second command, ahead of the removals and the screen reset,
    // which has to be the last command.
    EXPECT_EQ(commandsSince(from)[1], "배경음끄기");
    for (const char* id : {"open", "galbackground", "galclose", "galcg", "galscene", "galtouchblock", "galpan", "galpanclose",
                           "galpan1", "galpan2", "galpan1text", "galpan2text", "galtouchblock_"})
        EXPECT_TRUE(called("삭제", {{"아이디", id}})) << id;
    EXPECT_EQ(commandsSince(from).back(), "화면초기화");
    EXPECT_EQ(var("이야기실행"), "1");
    EXPECT_EQ(var("타이틀실행"), "1");
}

// The credits take the player's music volume, refuse taps for five seconds and then wait for a
// click or the time limit. The title may run only after that wait ends.
TEST_F(Gallery, ReplayOfTheCreditsPlaysThemAndATapAfterFiveSecondsEndsThem) {
    vm.assign("$bgm", vm::Value(0.7));
    openRoot();
    tap("galscene");
    advance(0.15);
    tap("galpan2");
    EXPECT_EQ(var("$main"), "0");
    EXPECT_TRUE(called("화면초기화"));
    EXPECT_TRUE(called("비디오", {{"아이디", "ed"}, {"파일명", "etc/ed2.avi"}}));
    EXPECT_EQ(callsOf("배경음").back().args,
              (std::map<std::string, std::string>{{"파일명", "ed.mp3"}, {"반복", "아니오"}, {"볼륨", "0.7"}}));
    // 4.9 s is just short of the limit and the further 0.2 s makes 5.1, so the change is pinned
    // between the two.
    advance(4.9);
    EXPECT_FALSE(called("클릭대기")) << "taps in the first five seconds are not taken";
    advance(0.2);
    // 130 s of waiting after the first 5 gives 135 s in all. ASSERT is used because the waiting
    // thread is resumed below.
    ASSERT_TRUE(called("클릭대기", {{"대기시간", "130"}}));
    EXPECT_EQ(var("타이틀실행"), "0");
    size_t from = mark();
    // Resuming the waiter by hand plays the part of the tap.
    vm.resume(clickWaiter);
    EXPECT_EQ(commandsSince(from), (std::vector<std::string>{"삭제", "배경음끄기"}));
    EXPECT_TRUE(called("삭제", {{"아이디", "ed"}}));
    EXPECT_EQ(var("타이틀실행"), "1");
}

// From either panel, galclose2 removes root and panel together. Both cases run in one machine, so
// the second also shows that the gallery opens again after a full close.
TEST_F(Gallery, ThePanelsCloseTheWholeGallery) {
    struct Case {
        const char* button;
        const char* panel;
        std::vector<const char*> removed;
    };
    const Case cases[] = {
        {"galcg", "씨지.hbx",
         {"galbackground", "galclose", "galcg", "galscene", "galtouchblock", "galpan", "galpanclose", "galpan1", "galpan2",
          "galpan3", "galtouchblock_"}},
        {"galscene", "장면.hbx",
         {"galbackground", "galclose", "galcg", "galscene", "galtouchblock", "galpan", "galpanclose", "galpan1", "galpan2",
          "galpan1text", "galpan2text", "galtouchblock_"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.panel);
        openRoot();
        tap(c.button);
        advance(0.15);
        // Cleared so that the removals can be matched by index against the expected list, in
        // order.
        calls.clear();
        tap("galclose2");
        // The count is asserted first, which keeps the indexing below within the recorded calls
        // and also rules out any extra removal.
        ASSERT_EQ(callsOf("삭제").size(), c.removed.size());
        for (size_t i = 0; i < c.removed.size(); ++i) {
            EXPECT_EQ(callsOf("삭제")[i].args.at("아이디"), c.removed[i]);
            EXPECT_EQ(callsOf("삭제")[i].args.at("효과"), "페이드");
        }
        EXPECT_FALSE(called("배경음끄기"));
    }
}

}  // namespace
