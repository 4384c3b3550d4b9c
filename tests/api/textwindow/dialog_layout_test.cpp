// Building the window: background, name window, cursor and name label, where each sits on the
// screen, the cursor after the last letter, and pictures that cannot be made.
#include <filesystem>

#include "DialogFixture.h"
#include "LogCapture.h"
#include "PictureFixture.h"
#include "api/nodes/ColorLayer.h"
#include "api/nodes/Sprite.h"

namespace {

using apitest::DialogTest;
using apitest::kH;
using apitest::kW;

class Layout : public DialogTest {
protected:
    // A PNG under the resource root, listed in the image-size manifest.
    std::string picture(const std::string& path, int w, int h) {
        std::filesystem::create_directories(std::filesystem::path(root_.path(path)).parent_path());
        auto bytes = apitest::pngBytes(w, h, apitest::kRed);
        root_.write(path, std::string(bytes.begin(), bytes.end()));
        api().IMAGES.set("image/" + path, {w, h});
        return path;
    }
    // A node's content box on the screen, engine coordinates (y up): left, bottom, right, top.
    static std::array<double, 4> onScreen(const kova::Node& n) {
        const auto [w, h] = n.contentSize();
        const engine::Vec2 a = n.node->convertToWorldSpace({0, 0});
        const engine::Vec2 b = n.node->convertToWorldSpace({static_cast<float>(w), static_cast<float>(h)});
        return {a.x, a.y, b.x, b.y};
    }
};

TEST_F(Layout, TheLibraryWindowSitsTenPixelsAboveTheBottomEdge) {
    useWindow();
    dialog()._make();
    ASSERT_NE(dialog().background, nullptr);
    EXPECT_EQ(dialog().background->id, kova::Dialog::kBackgroundId);
    EXPECT_EQ(api().FindNode(kova::Dialog::kBackgroundId), dialog().background);
    EXPECT_EQ(dialog().background->zOrder, 9000);
    const auto [l, b, r, t] = onScreen(*dialog().background);
    EXPECT_NEAR(l, 10, 1e-3);
    EXPECT_NEAR(b, 10, 1e-3);
    EXPECT_NEAR(t, 260, 1e-3);
    EXPECT_NEAR(r, 1270, 1e-3);
    EXPECT_EQ(dialog().windowHeight(), 250);
    EXPECT_EQ(dialog().background->opacity, 122);
    EXPECT_EQ(dialog().background->color, (std::array<double, 3>{60, 60, 60}));
    EXPECT_FALSE(dialog().needUpdate);
}

TEST_F(Layout, AColourBoxWithoutASizeIsThreeHundredSquareAndOpaqueWhite) {
    useWindow(std::make_shared<kova::DialogConfig>());
    dialog()._make();
    EXPECT_EQ(dialog().background->contentSize(), (std::pair<double, double>{300, 300}));
    EXPECT_EQ(dialog().background->opacity, 255);
    EXPECT_EQ(dialog().background->color, (std::array<double, 3>{255, 255, 255}));
    EXPECT_EQ(dialog().nameWindow, nullptr);  // no name
    dialog().setName("소녀");
    dialog().Reset();
    dialog()._make();
    ASSERT_NE(dialog().nameWindow, nullptr);
    EXPECT_EQ(dialog().nameWindow->contentSize(), (std::pair<double, double>{300, 50}));
    EXPECT_EQ(dialog().nameWindow->opacity, 255);
    EXPECT_EQ(dialog().nameWindow->zOrder, 50000);
}

TEST_F(Layout, APictureBackgroundHangsFromItsBottomLeftWithTheManifestHeight) {
    auto c = windowConfig();
    c->path = picture("ui/창.png", 400, 120);
    useWindow(c);
    dialog()._make();
    auto* sprite = dynamic_cast<kova::Sprite*>(dialog().background.get());
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(dialog().windowHeight(), 120);
    const auto [l, b, r, t] = onScreen(*sprite);
    EXPECT_NEAR(l, 10, 1e-3);
    EXPECT_NEAR(b, 10, 1e-3);
    EXPECT_NEAR(t, 130, 1e-3);
    // A letter's window point (20, 15) is 15 below the picture's top edge.
    dialog().Add(letters("가"));
    dialog().showAllLetters();
    const auto& letter = *dialog().allwords.at(0).label;
    const auto [lw, lh] = letter.contentSize();
    const engine::Vec2 centre = letter.node->convertToWorldSpace(
        {static_cast<float>(letter.node->contentSize().width / 2), static_cast<float>(lh / 2)});
    EXPECT_NEAR(centre.y, 130 - 15 - lh / 2, 1e-3);
    EXPECT_NEAR(centre.x, 10 + 20 + lw / 2, 1e-3);
}

TEST_F(Layout, PicturesThatCannotBeMadeArePrintedAndBecomeColourBoxes) {
    testing_support::LogCapture log;
    auto c = windowConfig();
    c->path = "ui/없음.png";
    c->name.path = "ui/없는이름.png";
    c->cursor.sprite = "ui/없는커서.png";
    useWindow(c);
    dialog().setName("소녀");
    dialog()._make();
    EXPECT_NE(dynamic_cast<kova::ColorLayer*>(dialog().background.get()), nullptr);
    EXPECT_NE(dynamic_cast<kova::ColorLayer*>(dialog().nameWindow.get()), nullptr);
    EXPECT_NE(dynamic_cast<kova::ColorLayer*>(dialog().cursor.get()), nullptr);
    EXPECT_TRUE(log.contains("background picture ui/없음.png cannot be made"));
    EXPECT_TRUE(log.contains("name window picture ui/없는이름.png cannot be made"));
    EXPECT_TRUE(log.contains("cursor picture ui/없는커서.png cannot be made"));
    EXPECT_EQ(dialog().windowHeight(), 250);
}

TEST_F(Layout, TheNameLabelIsPlacedInTheNameWindowAndHandedToTheBacklog) {
    auto c = windowConfig();
    c->name.x = 10;
    c->name.y = 450;
    c->name.width = 200;
    c->name.height = 60;
    c->name.text_color = kova::ColorList{10, 20, 30};
    c->name.text_shadow = kova::EffectList{0, 0, 0, 255, 1, 2, 0};
    c->name.text_outline = kova::EffectList{1, 2, 3};
    useWindow(c);
    dialog().setName("소녀");
    dialog()._make();
    auto children = dialog().nameWindow->children();
    ASSERT_EQ(children.size(), 1u);
    auto* label = dynamic_cast<kova::Label*>(children[0].get());
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "소녀");
    EXPECT_EQ(label->size, 30);
    EXPECT_EQ(label->color, (std::array<double, 3>{10, 20, 30}));
    ASSERT_TRUE(label->shadow);
    EXPECT_EQ((*label->shadow)[5], -2);  // y downward in the record, upward in the engine
    ASSERT_TRUE(label->stroke);
    EXPECT_EQ((*label->stroke)[4], 0);  // missing numbers count 0
    // "화면중앙": the label's centre at the name window's centre.
    const engine::Vec2 centre = label->node->convertToWorldSpace(
        {label->node->contentSize().width / 2, label->node->contentSize().height / 2});
    EXPECT_NEAR(centre.x, 10 + 100, 1e-3);
    EXPECT_NEAR(centre.y, (kH - 450) + 30, 1e-3);
    EXPECT_EQ(backlog().nextName, "소녀");

    // "x,y" puts the centre there, in the window's coordinates (y down from its top edge).
    c->name.text_align = "50,20";
    dialog().Reset();
    dialog()._make();
    children = dialog().nameWindow->children();
    ASSERT_EQ(children.size(), 1u);
    const engine::Vec2 at = children[0]->node->convertToWorldSpace(
        {children[0]->node->contentSize().width / 2, children[0]->node->contentSize().height / 2});
    EXPECT_NEAR(at.x, 10 + 50, 1e-3);
    EXPECT_NEAR(at.y, (kH - 450) + 60 - 20, 1e-3);
}

TEST_F(Layout, ANameWithoutAColourIsPrintedAndWhite) {
    testing_support::LogCapture log;
    useWindow();
    dialog().setName("소녀");
    dialog()._make();
    auto children = dialog().nameWindow->children();
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(children[0]->color, (std::array<double, 3>{255, 255, 255}));
    EXPECT_TRUE(log.contains("no text_color"));
}

TEST_F(Layout, ANameSetWhileShownWaitsForTheNextBuild) {
    useWindow();
    dialog().Add(letters("가"));
    dialog().setName("소녀");
    dialog().Add(letters("나"));
    EXPECT_EQ(dialog().nameWindow, nullptr);
    dialog().Reset();
    dialog().Add(letters("다"));
    EXPECT_NE(dialog().nameWindow, nullptr);
}

TEST_F(Layout, TheCursorIsAHiddenChildOfTheBackground) {
    useWindow();
    dialog()._make();
    ASSERT_NE(dialog().cursor, nullptr);
    EXPECT_EQ(dialog().cursor->id, kova::Dialog::kCursorId);
    EXPECT_FALSE(dialog().cursor->isVisible());
    EXPECT_EQ(dialog().cursor->zOrder, 50000);
    auto kids = dialog().background->children();
    EXPECT_NE(std::find(kids.begin(), kids.end(), dialog().cursor), kids.end());
}

TEST_F(Layout, AnImageCursorSitsRightAfterTheLastLetterOnItsBottom) {
    auto c = windowConfig();
    c->cursor.sprite = picture("ui/cursor.png", 16, 16);
    useWindow(c);
    dialog()._make();
    ASSERT_NE(dynamic_cast<kova::Sprite*>(dialog().cursor.get()), nullptr);
    // A last letter whose box spans x 100..120 and y 40..60 puts the cursor at 120..136, 44..60.
    dialog().SetCursorPosition(120, 60);
    Box b = box(*dialog().cursor);
    EXPECT_NEAR(b.left, 120, 1e-9);
    EXPECT_NEAR(b.right, 136, 1e-9);
    EXPECT_NEAR(b.top, 44, 1e-9);
    EXPECT_NEAR(b.bottom, 60, 1e-9);

    dialog().Add(letters("가나"));
    dialog().showAllLetters();
    dialog().SetCursorVisible(true);
    EXPECT_TRUE(dialog().cursor->isVisible());
    const Box last = box(*dialog().allwords.back().label);
    b = box(*dialog().cursor);
    EXPECT_NEAR(b.left, last.right, 1e-6);
    EXPECT_NEAR(b.bottom, last.bottom, 1e-6);
}

TEST_F(Layout, AColourCursorHasItsBottomLeftAtThePoint) {
    useWindow();
    dialog()._make();
    dialog().SetCursorPosition(100, 60);
    const auto [x, y] = dialog().cursor->position();
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 60 - 250);
    const auto [l, b, r, t] = onScreen(*dialog().cursor);
    EXPECT_NEAR(l, 10 + 100, 1e-3);
    EXPECT_NEAR(b, 10 + 250 - 60, 1e-3);
    EXPECT_NEAR(t - b, 10, 1e-3);
}

TEST_F(Layout, AnEmptyCursorAnimationBlinksAndAbsentOneStaysStill) {
    auto c = windowConfig();
    c->cursor.anim = "";
    useWindow(c);
    dialog()._make();
    dialog().SetCursorVisible(true);
    EXPECT_EQ(dialog().cursor->ActiveActions(), 1);
    // Down to 100 over half a second, back over the next half, again and again.
    int lowest = 255, lowestAt = 0, highestLate = 0;
    for (int f = 1; f <= 90; ++f) {
        frames(1);
        const int o = dialog().cursor->node->opacity();
        if (f <= 45 && o < lowest) lowest = o, lowestAt = f;
        if (f > 45 && f <= 75) highestLate = std::max(highestLate, o);
    }
    EXPECT_EQ(lowest, 100);
    EXPECT_NEAR(lowestAt, 30, 1);
    EXPECT_EQ(highestLate, 255);
    // Hidden and shown again: still one blink.
    dialog().SetCursorVisible(false);
    dialog().SetCursorVisible(true);
    EXPECT_EQ(dialog().cursor->ActiveActions(), 1);

    c->cursor.anim.reset();
    dialog().Reset();
    dialog()._make();
    dialog().SetCursorVisible(true);
    EXPECT_EQ(dialog().cursor->ActiveActions(), 0);
    EXPECT_TRUE(dialog().cursor->isVisible());
}

TEST_F(Layout, ARegisteredCursorAnimationPlaysWithoutEnd) {
    using nlohmann::json;
    const json f0 = {{"frame", 0.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 0.0}}}}};
    const json f9 = {{"frame", 9.0}, {"stmts", {{{"s", 0}, {"t", 8}, {"o", 1}, {"v", 200.0}}}}};
    api().animMgr().registAnimation({json{{"name", "깜빡"}, {"nodes", {{{"idx", 1.0}, {"frames", {f0, f9}}}}}}.dump()});
    auto c = windowConfig();
    c->cursor.anim = "깜빡";
    useWindow(c);
    dialog()._make();
    dialog().SetCursorVisible(true);
    auto timer = api().FindTimer(kova::AnimMgr::timerId(kova::Dialog::kCursorId));
    ASSERT_NE(timer, nullptr);
    frames(60);
    EXPECT_EQ(api().FindTimer(kova::AnimMgr::timerId(kova::Dialog::kCursorId)), timer);
    EXPECT_TRUE(timer->userdata["loopCnt"].is_null());
}

}  // namespace
