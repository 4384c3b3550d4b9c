// Link blocks: one block per "연결" run, fitted under the run's letters on the current line (also
// across a wrap), selected by a first tap and followed by a second, with the press feedback and
// the link sound.
#include <filesystem>

#include "DialogFixture.h"
#include "PictureFixture.h"
#include "api/nodes/Sprite.h"
#include "engine/media/TestMedia.h"

namespace {

using apitest::DialogTest;
using apitest::kW;
using kova::Dialog;

class Links : public DialogTest {
protected:
    std::pair<double, double> letterSize() {
        auto probe = kova::Label::create(api(), "probe", "가", kova::kDialogDefaultFont, 40);
        return probe->contentSize();
    }
    // Taps the middle of a node on the screen.
    void tapOn(const kova::Node& n) {
        const auto [w, h] = n.contentSize();
        const engine::Vec2 p = n.node->convertToWorldSpace({static_cast<float>(w / 2), static_cast<float>(h / 2)});
        tap(p.x, p.y);
    }
    void typeAll(const std::vector<std::pair<std::string, std::vector<std::string>>>& steps) {
        for (const auto& [what, args] : steps) {
            if (what == "text") dialog().Add(letters(args[0]));
            else dialog().AddMarkup(markup(what, args));
        }
        dialog().showAllLetters();
    }
    std::string picture(const std::string& path, int w, int h, engine::Color4B c) {
        std::filesystem::create_directories(std::filesystem::path(root_.path(path)).parent_path());
        auto bytes = apitest::pngBytes(w, h, c);
        root_.write(path, std::string(bytes.begin(), bytes.end()));
        api().IMAGES.set("image/" + path, {w, h});
        return path;
    }
};

TEST_F(Links, ARunThatWrapsMovesItsBlockToTheNewLine) {
    const auto [w, h] = letterSize();
    auto c = windowConfig();
    c->width = 20 + 2.5 * w;
    c->lineGap = 3;
    useWindow(c);
    typeAll({{"text", {"가"}}, {"연결", {"L"}}, {"text", {"나다라"}}, {"/", {"연결"}}, {"text", {"마"}}});
    ASSERT_EQ(dialog().connects.size(), 1u);
    const auto& block = *dialog().connects[0];
    EXPECT_EQ(block.bmrk, "L");
    EXPECT_EQ(block.check, 0);
    EXPECT_EQ(block.node->touchPriority, 50001);
    EXPECT_EQ(block.node->opacity, 60);
    // Begun after "가" at x 20 + w; "다" wrapped onto line 2, where "라" follows it.
    const auto [x, y] = block.node->position();
    EXPECT_NEAR(x, 20 + w, 1e-9);
    const double line2Top = 15 + h + 3;
    EXPECT_NEAR(y + dialog().windowHeight(), line2Top + h, 1e-9);  // its bottom: the line's bottom
    EXPECT_NEAR(block.node->contentSize().first, 2 * w, 1e-4);     // only that line's letters
    EXPECT_NEAR(block.node->contentSize().second, h, 1e-4);
    EXPECT_EQ(dialog().lastCreatedblcks, nullptr);  // "마" is typed without the run
}

TEST_F(Links, ABlockSpansItsRunOnOneLineOrTheWholeWidthWhenFitted) {
    const auto [w, h] = letterSize();
    useWindow();
    typeAll({{"연결", {"L"}}, {"text", {"가나"}}});
    const auto& block = *dialog().connects.at(0);
    EXPECT_NEAR(block.node->contentSize().first, 2 * w, 1e-4);
    EXPECT_NEAR(block.node->position().first, 20, 1e-9);
    EXPECT_NEAR(block.node->position().second + 250, 15 + h, 1e-9);

    auto fitted = windowConfig();
    fitted->linkBlock.fitWidth = true;
    fitted->linkBlock.color = kova::ColorList{10, 20, 30};
    useWindow(fitted, "맞춤");
    typeAll({{"text", {"가"}}, {"연결", {"L"}}, {"text", {"나"}}});
    const auto& wide = *dialog().connects.at(0);
    EXPECT_NEAR(wide.node->contentSize().first, kW - 20, 1e-4);
    EXPECT_NEAR(wide.node->position().first, 20, 1e-9);
    EXPECT_EQ(wide.node->color, (std::array<double, 3>{10, 20, 30}));
    EXPECT_EQ(wide.node->opacity, 60);  // a colour without alpha
}

TEST_F(Links, ARunThatFollowsAnotherDirectlyExtendsItsBlock) {
    useWindow();
    typeAll({{"연결", {"A"}}, {"text", {"가"}}, {"연결", {"B"}}, {"text", {"나"}}});
    ASSERT_EQ(dialog().connects.size(), 1u);
    EXPECT_EQ(dialog().connects[0]->bmrk, "A");
    dialog().Reset();
    typeAll({{"연결", {"A"}}, {"text", {"가"}}, {"/", {"연결"}}, {"text", {" "}}, {"연결", {"B"}}, {"text", {"나"}}});
    ASSERT_EQ(dialog().connects.size(), 2u);
    EXPECT_EQ(dialog().connects[1]->bmrk, "B");
}

TEST_F(Links, TheFirstTapSelectsABlockAndTheSecondContinuesTheThreadAtItsLabel) {
    std::filesystem::create_directories(root_.root() / "sound");
    testing_support::writeToneWav((root_.root() / "sound/hbx_link.wav").string(), 0.05);
    api().FILES.set("sound/link.wav", "sound/hbx_link.wav");
    auto c = windowConfig();
    c->linkBlock.linkSound = "link.wav";
    useWindow(c);
    module("choice", "body\n  markup 연결 \"첫째\"\n  text \"가나\"\n  markup / \"연결\"\n  text \"\\n\"\n"
                     "  markup 연결 \"둘째\"\n  text \"다라\"\n  markup / \"연결\"\n  markup 클릭\n"
                     "  call 로그(v=\"none\")\n  label 첫째\n  call 로그(v=\"one\")\n  label 둘째\n"
                     "  call 로그(v=\"two\")\nend\n");
    vm_.call("choice");
    frames(20);
    ASSERT_TRUE(dialog().isAllLettersShow());
    ASSERT_EQ(dialog().connects.size(), 2u);
    auto first = dialog().connects[0], second = dialog().connects[1];

    tap(1000, 600);  // elsewhere: the wait ends, nothing goes on
    EXPECT_FALSE(dialog().wait);
    EXPECT_EQ(log(), "nil");

    tapOn(*second->node);
    EXPECT_EQ(second->check, 1);
    EXPECT_EQ(log(), "nil");
    const int sound = sounds_->Sounds.find(Dialog::kLinkSoundId)->audioId;
    ASSERT_GE(sound, 0);
    tapOn(*first->node);  // another block takes the tap: the second is unselected
    EXPECT_EQ(second->check, 0);
    EXPECT_EQ(first->check, 1);
    tapOn(*second->node);
    tapOn(*second->node);
    EXPECT_EQ(log(), "two");
    EXPECT_EQ(sounds_->Sounds.find(Dialog::kLinkSoundId)->audioId, sound + 3);
    EXPECT_EQ(dialog().background, nullptr);
    EXPECT_TRUE(dialog().connects.empty());
    EXPECT_TRUE(dialog().showingDelFlag);
}

TEST_F(Links, AChosenBlockWithNoThreadWaitingOnlyResetsTheWindow) {
    useWindow();
    typeAll({{"연결", {"L"}}, {"text", {"가"}}});
    auto block = dialog().connects.at(0);
    block->node->onTouchUp(std::nullopt, *block->node);
    block->node->onTouchUp(std::nullopt, *block->node);
    EXPECT_EQ(dialog().background, nullptr);
    EXPECT_EQ(log(), "nil");
}

TEST_F(Links, ThePressFeedbackFadesTheBlockToATenthOfItsAlphaAndBack) {
    useWindow();
    typeAll({{"연결", {"L"}}, {"text", {"가나"}}});
    auto block = dialog().connects.at(0);
    ASSERT_TRUE(block->node->onTouchAnim);
    const auto [w, h] = block->node->contentSize();
    const engine::Vec2 p = block->node->node->convertToWorldSpace({static_cast<float>(w / 2), static_cast<float>(h / 2)});
    api().input().dispatchTouches(engine::TouchPhase::Began, {{0, p.x, p.y}});
    int lowest = 255;
    for (int f = 0; f < 40; ++f) {
        frames(1);
        lowest = std::min<int>(lowest, block->node->node->opacity());
    }
    EXPECT_EQ(lowest, 6);
    frames(20);
    EXPECT_NEAR(block->node->node->opacity(), 60, 3);
    api().input().dispatchTouches(engine::TouchPhase::Ended, {{0, p.x, p.y}});
}

TEST_F(Links, ImageBlocksAreScaledOverTheRunAndShowTheSelectedImage) {
    const auto [w, h] = letterSize();
    auto c = windowConfig();
    c->linkBlock.unselect = picture("ui/off.png", 50, 25, apitest::kRed);
    c->linkBlock.select = picture("ui/on.png", 50, 25, apitest::kGreen);
    useWindow(c);
    typeAll({{"연결", {"L"}}, {"text", {"가나"}}});
    auto block = dialog().connects.at(0);
    auto* sprite = dynamic_cast<kova::Sprite*>(block->node.get());
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(block->image);
    EXPECT_NEAR(sprite->scaleX, 2 * w / 50, 1e-9);
    EXPECT_NEAR(sprite->scaleY, h / 25, 1e-9);
    EXPECT_EQ(sprite->anchor(), (std::pair<double, double>{0, 0}));
    for (int f = 0; f < 100 && director().imageLoader().busy(); ++f) frames(1);
    frames(1);
    const unsigned off = sprite->getTextureName();
    block->node->onTouchUp(std::nullopt, *block->node);
    const unsigned on = sprite->getTextureName();
    EXPECT_NE(on, off);
    block->node->onTouchMiss(std::nullopt, *block->node);
    EXPECT_EQ(block->check, 0);
    EXPECT_NE(sprite->getTextureName(), on);
}

}  // namespace
