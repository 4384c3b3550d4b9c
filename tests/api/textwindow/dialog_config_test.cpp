// Configurations: the record kept by reference, selecting one, the wait mode, the speaker name,
// the saved form, and a selected id without a record.
#include "DialogFixture.h"
#include "LogCapture.h"

namespace {

using apitest::DialogTest;
using apitest::kH;
using apitest::kW;
using kova::DialogConfig;
using nlohmann::json;

TEST_F(DialogTest, SetConfigKeepsTheRecordSoEditsApplyAtTheNextBuild) {
    auto c = windowConfig();
    useWindow(c);
    EXPECT_EQ(dialog().config("대화"), c);
    dialog().Add(letters("가"));
    EXPECT_EQ(dialog().background->contentSize().first, kW - 20);
    c->width = 600;
    EXPECT_EQ(dialog().background->contentSize().first, kW - 20);  // the built window stays
    dialog().Reset();
    dialog().Add(letters("가"));
    EXPECT_EQ(dialog().background->contentSize().first, 600);
    EXPECT_EQ(dialog().config("없음"), nullptr);
}

TEST_F(DialogTest, SelectingTheSameIdKeepsWindowTextAndOverrides) {
    useWindow();
    dialog().AddMarkup(markup("색상", {"1", "2", "3"}));
    dialog().Add(letters("가나"));
    dialog().showAllLetters();
    auto bg = dialog().background;
    dialog().UseConfig("대화");
    EXPECT_EQ(dialog().background, bg);
    EXPECT_EQ(shown(), "가나");
    EXPECT_EQ(dialog().defaults.R, 1);

    dialog().SetConfig("독백", windowConfig());
    dialog().UseConfig("독백");
    EXPECT_EQ(dialog().background, nullptr);
    EXPECT_TRUE(dialog().allwords.empty());
    EXPECT_FALSE(dialog().defaults.R);
    EXPECT_TRUE(dialog().needUpdate);
    EXPECT_EQ(dialog().configIdx, "독백");
}

TEST_F(DialogTest, SelectingNoneClearsTheNameButNotItsFlag) {
    useWindow();
    dialog().setName("소녀");
    EXPECT_TRUE(dialog().nameDirty);
    dialog().UseConfig(std::nullopt);
    EXPECT_FALSE(dialog().name);
    EXPECT_TRUE(dialog().nameDirty);
    EXPECT_FALSE(dialog().configIdx);
}

TEST_F(DialogTest, TheNameFlagIsSetByAChangeAndNeverCleared) {
    dialog().setName(std::nullopt);
    EXPECT_FALSE(dialog().nameDirty);  // the same (none) as before
    dialog().setName("a");
    dialog().setName("a");
    EXPECT_TRUE(dialog().nameDirty);
    useWindow();
    dialog().Add(letters("가"));
    EXPECT_TRUE(dialog().nameDirty);
}

TEST_F(DialogTest, WaitConfigTakesEffectWhenTypingStarts) {
    useWindow();
    dialog().WaitConfig(false, 1.5);
    EXPECT_FALSE(dialog().enableInputWait);
    EXPECT_EQ(dialog().timerWait, 1.5);
    dialog().Add(letters("가"));
    auto timer = api().FindTimer(kova::Dialog::kTypingTimerId);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->userdata["waitsec"], 1.5);
    EXPECT_EQ(api().FindNode(kova::Dialog::kTouchId), nullptr);  // no catcher without input wait
}

TEST_F(DialogTest, AnIdWithoutARecordIsPrintedOnceAndTheDefaultsAreUsed) {
    testing_support::LogCapture log;
    dialog().UseConfig("없는창");
    dialog().Add(letters("가"));
    dialog().Add(letters("나"));
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.find("no configuration 없는창") != std::string::npos;
    EXPECT_EQ(lines, 1);
    ASSERT_NE(dialog().background, nullptr);
    EXPECT_EQ(dialog().background->contentSize(), (std::pair<double, double>{300, 300}));
    // Without a width the letters wait (and that is printed once too).
    frames(5);
    EXPECT_EQ(dialog().nextBuildWords.size(), 2u);
}

TEST_F(DialogTest, ConfigurationsGoToJsonAndBackWithAbsentFieldsLeftOut) {
    DialogConfig c;
    c.x = 10;
    c.path = "ui/창.png";
    c.text_color = kova::ColorList{255, 0, 0};
    c.text_anim = "";
    c.text_shadow = kova::EffectList{0, 0, 0, 255, 2, 2, 0};
    c.cursor.anim = "";
    c.name.text_align = "10,20";
    c.linkBlock.fitWidth = true;
    const json j = c.toJson();
    EXPECT_FALSE(j.contains("y"));
    EXPECT_EQ(j["text_anim"], "");
    EXPECT_FALSE(j["cursor"].contains("sprite"));
    auto back = DialogConfig::fromJson(j);
    ASSERT_TRUE(std::holds_alternative<DialogConfig>(back));
    EXPECT_EQ(std::get<DialogConfig>(back).toJson(), j);
    EXPECT_EQ(std::get<DialogConfig>(back).text_anim, "");
    EXPECT_FALSE(std::get<DialogConfig>(back).y);

    struct Bad {
        json record;
        const char* names;
    };
    const std::vector<Bad> bad = {
        {json::array(), "not a record"},
        {{{"width", "wide"}}, "\"width\""},
        {{{"text_color", {255, "red"}}}, "\"text_color\""},
        {{{"cursor", 3}}, "\"cursor\""},
        {{{"name", {{"text_size", json::array()}}}}, "\"name.text_size\""},
        {{{"linkBlock", {{"fitWidth", 1}}}}, "\"linkBlock.fitWidth\""},
    };
    for (const Bad& b : bad) {
        auto r = DialogConfig::fromJson(b.record);
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << b.record.dump();
        EXPECT_NE(std::get<std::string>(r).find(b.names), std::string::npos) << std::get<std::string>(r);
    }
    // Numeric texts are numbers; unknown keys are ignored.
    auto loose = DialogConfig::fromJson({{"size", "32"}, {"extra", true}});
    ASSERT_TRUE(std::holds_alternative<DialogConfig>(loose));
    EXPECT_EQ(std::get<DialogConfig>(loose).size, 32);
}

TEST_F(DialogTest, TheLibrarysTalkRecordReadFromItsJsonBuildsItsWindow) {
    const json talk = json::parse(R"({"x": 10, "y": 710, "width": 1260, "height": 250,
        "background_color": [60, 60, 60, 122], "text_color": [255, 255, 255, 255], "text_rate": 0.02,
        "keyName": 59, "lineGap": 0, "effect": "", "effectSec": 0.25, "appearAnim": "", "disappearAnim": "",
        "text_anim": "",
        "cursor": {"anim": "", "width": 20, "height": 10, "color": [255, 255, 255, 255]},
        "name": {"text_align": "화면중앙", "text_size": 30, "x": 10, "y": 450,
                 "background_color": [60, 60, 60, 122], "text_color": [255, 255, 255, 255]}})");
    auto read = DialogConfig::fromJson(talk);
    ASSERT_TRUE(std::holds_alternative<DialogConfig>(read));
    useWindow(std::make_shared<DialogConfig>(std::get<DialogConfig>(read)));
    dialog().setName("소녀");
    dialog().AddMarkup(markup("대사창나타남"));
    dialog().Add(letters("가"));
    frames(5);
    const engine::Vec2 bottom = dialog().background->node->convertToWorldSpace({0, 0});
    EXPECT_NEAR(bottom.y, 10, 1e-3);
    EXPECT_NEAR(bottom.y + dialog().windowHeight(), 260, 1e-3);
    ASSERT_NE(dialog().nameWindow, nullptr);
    EXPECT_NEAR(dialog().nameWindow->node->convertToWorldSpace({0, 0}).y, kH - 450, 1e-3);
    EXPECT_EQ(shown(), "가");
    EXPECT_TRUE(dialog().cursor->isVisible());
    EXPECT_EQ(dialog().cursor->ActiveActions(), 1);  // "" blinks
    EXPECT_TRUE(dialog().animWords.empty());          // "" plays no letter animation
}

}  // namespace
