// Markup: what acts as it is written and what waits in the queue for the typing, with the
// defaults of missing numbers; the letters of "="; dimming; closing.
#include <functional>

#include "DialogFixture.h"
#include "api/Timer.h"

namespace {

using apitest::DialogTest;
using kova::Dialog;

TEST_F(DialogTest, MarkupActsNowOrWhenTypingReachesIt) {
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::function<bool(Dialog&)> effect;  // the markup's effect is there
        bool now;                             // already as it is written (else only once typed)
    };
    double penBefore = 0;
    auto timerRate = [this] {
        auto t = api().FindTimer(Dialog::kTypingTimerId);
        return t ? t->userdata["textRate"].get<double>() : -1;
    };
    const std::vector<Case> cases = {
        {"색상", {"255", "0", "0"}, [](Dialog& d) { return d.defaults.R == 255 && d.defaults.G == 0 && d.defaults.B == 0; }, false},
        {"색상", {"x"}, [](Dialog& d) { return d.defaults.R == 255 && d.defaults.G == 255 && d.defaults.B == 255; }, false},
        {"크기", {}, [](Dialog& d) { return d.defaults.size == 40; }, false},
        {"크기", {"24"}, [](Dialog& d) { return d.defaults.size == 24; }, false},
        {"시간", {}, [&](Dialog&) { return timerRate() == 0.05; }, false},
        {"시간", {"0.1"}, [&](Dialog&) { return timerRate() == 0.1; }, false},
        {"자간", {"3"}, [](Dialog& d) { return d.defaults.wordGap == 3; }, false},
        {"행간", {"3"}, [](Dialog& d) { return d.defaults.lineGap == 8; }, false},
        {"행간", {}, [](Dialog& d) { return d.defaults.lineGap == 5; }, false},
        {"폰트", {"NanumMyeongjo"}, [](Dialog& d) { return d.defaults.font == "NanumMyeongjo"; }, false},
        {"연결", {"선택"}, [](Dialog& d) { return d.defaults.connect == "선택"; }, false},
        {"공백", {"7"}, [&](Dialog& d) { return d.lastX == penBefore + 7; }, false},
        {"닫기", {}, [](Dialog& d) { return !d.background->isVisible(); }, false},
        {"클린", {}, [](Dialog& d) { return !d.background && d.showingDelFlag && d.allwords.empty(); }, true},
        {"클릭", {}, [](Dialog& d) { return d.wait; }, true},
        {"비활성", {}, [](Dialog& d) { return d.allwords.at(0).dimmed && d.allwords.at(0).label->opacity == 100; }, true},
        {"대사창사라짐", {}, [](Dialog& d) { return d.background->children().empty() && d.showingDelFlag; }, true},
        {"=", {"대사"}, [](Dialog& d) { return d.nextBuildWords.size() == 2; }, true},
    };
    vm_.vars().set("대사", vm::Value("하나"));
    for (const Case& c : cases) {
        dialog().UseConfig(std::nullopt);
        useWindow();
        dialog().Add(letters("가"));
        dialog().showAllLetters();
        penBefore = dialog().lastX;
        dialog().AddMarkup(markup(c.name, c.args));
        const std::string what = std::string(c.name) + (c.args.empty() ? "" : " " + c.args[0]);
        EXPECT_EQ(c.effect(dialog()), c.now) << what << " as written";
        if (c.now) continue;
        EXPECT_EQ(dialog().nextBuildWords.size(), 1u) << what;
        dialog().showAllLetters();
        EXPECT_TRUE(c.effect(dialog())) << what << " once typed";
    }
}

TEST_F(DialogTest, UnsetRemovesOnlyTheNamedOverrides) {
    useWindow();
    for (auto m : {markup("색상", {"1", "2", "3"}), markup("크기", {"30"}), markup("폰트", {"NanumMyeongjo"}),
                   markup("연결", {"L"}), markup("자간", {"4"}), markup("행간", {"1"})})
        dialog().AddMarkup(m);
    dialog().AddMarkup(markup("/", {"색상", "크기", "폰트", "연결", "자간", "행간", "모름"}));
    dialog().Add(letters("가"));
    dialog().showAllLetters();
    const auto& d = dialog().defaults;
    EXPECT_FALSE(d.R || d.G || d.B || d.size || d.font || d.connect);
    EXPECT_EQ(d.wordGap, 4);  // "자간" and "행간" have no ending markup
    EXPECT_EQ(d.lineGap, 6);
}

TEST_F(DialogTest, OverridesOutliveAReset) {
    useWindow();
    dialog().AddMarkup(markup("크기", {"24"}));
    dialog().Add(letters("가"));
    dialog().showAllLetters();
    dialog().Reset();
    dialog().Add(letters("나"));
    dialog().showAllLetters();
    EXPECT_EQ(dialog().allwords.at(0).label->size, 24);
}

TEST_F(DialogTest, EqualCutsTheVariableIntoWholeCharacters) {
    struct Case {
        vm::Value value;
        std::vector<std::string> letters;
    };
    const std::vector<Case> cases = {
        {12.5, {"1", "2", ".", "5"}},
        {"하나둘", {"하", "나", "둘"}},
        {"a가b", {"a", "가", "b"}},
        {"é한", {"é", "한"}},             // two bytes, then three
        {"😀가😀", {"😀", "가", "😀"}},  // four bytes
        {"끝가", {"끝", "가"}},           // the last character is kept
        {"", {}},
    };
    for (const Case& c : cases) {
        vm_.vars().set("v", c.value);
        EXPECT_EQ(dialog().EqualMarkup("v"), c.letters) << c.value.toText();
    }
    EXPECT_TRUE(dialog().EqualMarkup("unset").empty());
    vm_.vars().set("___기본", vm::Value("기"));
    EXPECT_EQ(dialog().EqualMarkup("기본"), std::vector<std::string>{"기"});  // the project default
}

TEST_F(DialogTest, EqualQueuesTheLettersAndRecordsThemAsText) {
    useWindow();
    vm_.vars().set("토크.대사", vm::Value("안녕"));
    dialog().AddMarkup(markup("=", {"토크.대사"}));
    dialog().AddMarkup(markup("=", {"없음"}));
    ASSERT_EQ(dialog().showingWords.size(), 2u);
    EXPECT_EQ(std::get<std::vector<std::string>>(dialog().showingWords[0]), (std::vector<std::string>{"안", "녕"}));
    EXPECT_TRUE(std::get<std::vector<std::string>>(dialog().showingWords[1]).empty());
    dialog().showAllLetters();
    EXPECT_EQ(shown(), "안녕");
}

TEST_F(DialogTest, HideAndShowItemsHideTheWindowAndAHiddenWindowKeepsItsQueueOnATap) {
    useWindow();
    dialog().setName("소녀");
    dialog().AddMarkup(markup("닫기"));
    dialog().Add(letters("가나"));
    frames(2);  // 0.033 s: the hide item
    EXPECT_FALSE(dialog().background->isVisible());
    EXPECT_FALSE(dialog().nameWindow->isVisible());
    dialog().wait = true;
    dialog().tapHandler();
    EXPECT_EQ(dialog().nextBuildWords.size(), 2u);  // a tap does not complete a hidden line
    frames(4);  // the timer types on
    EXPECT_EQ(shown(), "가나");
    dialog().AddMarkup(markup("켜기"));
    frames(2);
    EXPECT_TRUE(dialog().background->isVisible());
    EXPECT_TRUE(dialog().nameWindow->isVisible());
}

TEST_F(DialogTest, DimmingMovesLettersUpOnceAndFadesThem) {
    useWindow();
    dialog().Add(letters("가"));
    dialog().showAllLetters();
    const auto [x, y] = dialog().allwords[0].label->position();
    dialog().AddMarkup(markup("비활성"));
    dialog().AddMarkup(markup("비활성"));
    EXPECT_NEAR(dialog().allwords[0].label->position().second, y - 2, 1e-9);
    frames(31);
    EXPECT_NEAR(dialog().allwords[0].label->node->opacity(), 100, 1);
    dialog().Add(letters("나"));
    dialog().showAllLetters();
    dialog().AddMarkup(markup("비활성"));
    EXPECT_NEAR(dialog().allwords[0].label->position().second, y - 2, 1e-9);
    EXPECT_TRUE(dialog().allwords[1].dimmed);
    EXPECT_EQ(x, dialog().allwords[0].label->position().first);
}

TEST_F(DialogTest, UnknownMarkupIsRecordedAndStartsTyping) {
    useWindow();
    dialog().AddMarkup(markup("모르는것", {"1"}));
    EXPECT_TRUE(dialog().running);
    ASSERT_EQ(dialog().showingWords.size(), 1u);
    EXPECT_EQ(std::get<kova::MarkupRecord>(dialog().showingWords[0]).name, "모르는것");
    EXPECT_TRUE(dialog().nextBuildWords.empty());
}

}  // namespace
