// The remote screen's log panel on a real window: cutting, the lines that fit, forgetting.
#include <gtest/gtest.h>

#include "TempFolder.h"
#include "boot/RemoteScreen.h"
#include "engine/Director.h"
#include "engine/gfx/Window.h"
#include "engine/platform/FileUtils.h"
#include "engine/text/Label.h"

namespace {

class RemoteLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        window_ = engine::Window::open({"remote test", 800, 600, false, {800, 600}});
        // A fatal failure here skips the test body but still runs TearDown, where resetting the
        // pointers not yet filled does nothing.
        ASSERT_TRUE(window_);
        director_ = std::make_unique<engine::Director>(*window_);
        files_ = std::make_unique<engine::FileUtils>(root_.path(), writable_.path());
        remote_ = std::make_unique<boot::RemoteScreen>(*director_, *files_);
        remote_->ShowRemoteScreen(800, 600, true);
    }
    // Taken down in the reverse order of building: the remote screen holds on to the director, and
    // the director to the window.
    void TearDown() override {
        remote_.reset();
        director_.reset();
        window_.reset();
    }
    // The height of the lines joined in the log panel's font.
    float height(const std::vector<std::string>& lines) {
        // Breaks go between lines only; a trailing one could add an empty line to the measured
        // height. Font and size must match the panel's, or the fit checks measure something else.
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) joined += (i ? "\n" : "") + lines[i];
        return engine::Label::create(director_->text(), joined, "Arial", 15)->contentSize().height;
    }

    // Declared first and so destroyed last, after the objects that were given their paths.
    testing_support::TempFolder root_, writable_;
    std::unique_ptr<engine::Window> window_;
    std::unique_ptr<engine::Director> director_;
    std::unique_ptr<engine::FileUtils> files_;
    std::unique_ptr<boot::RemoteScreen> remote_;
};

}  // namespace

TEST_F(RemoteLogTest, LongLinesKeepTheirFirstFiftyBytesAtAWholeLetter) {
    struct Case {
        std::string line, shown;
    };
    const std::string korean = "가나다라마바사아자차카타파하가나다라마바사아자차카타";  // 26 letters, 78 bytes
    // Each Korean letter takes 3 bytes, so 16 letters make 48. After "ab" the same 16 end at
    // exactly 50 and all stay. The last case is 10 bytes long and passes through whole.
    const Case cases[] = {
        {std::string(80, 'x'), std::string(50, 'x')},
        {korean + "ab", korean.substr(0, 48)},  // a 17th letter would end at byte 51
        {"ab" + korean, "ab" + korean.substr(0, 48)},
        {"짧은 줄", "짧은 줄"},
    };
    for (const Case& c : cases) remote_->RemoteLog(c.line);
    ASSERT_EQ(remote_->lines().size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(remote_->lines()[i], cases[i].shown) << i;
}

TEST_F(RemoteLogTest, SixtyLinesLeaveTheNewestThatFitThePanel) {
    for (int i = 0; i < 60; ++i) remote_->RemoteLog("line " + std::to_string(i));
    const auto& lines = remote_->lines();
    ASSERT_GT(lines.size(), 5u);
    ASSERT_LT(lines.size(), 60u);
    // The number of the oldest line kept: with 25 lines left, for example, it would be 35. The
    // loop then proves that the rest follow without a gap, in order.
    const int first = 60 - static_cast<int>(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i], "line " + std::to_string(first + static_cast<int>(i)));
    EXPECT_LE(height(lines), boot::RemoteScreen::kPanelHeight);
    // Puts the last dropped line back on top. The panel must then overflow, which shows that no
    // more lines were dropped than needed. At least one was dropped, so first - 1 is not negative.
    std::vector<std::string> oneMore{"line " + std::to_string(first - 1)};
    oneMore.insert(oneMore.end(), lines.begin(), lines.end());
    EXPECT_GT(height(oneMore), boot::RemoteScreen::kPanelHeight);
}

TEST_F(RemoteLogTest, AForgottenPanelDropsLinesUntilTheScreenIsBuiltAgain) {
    remote_->RemoteLog("before");
    remote_->forgetLogPanel();
    remote_->RemoteLog("dropped");
    // Forgetting also empties the list: neither the earlier line nor the later one is there.
    EXPECT_TRUE(remote_->lines().empty());
    EXPECT_TRUE(remote_->logPanelForgotten());
    remote_->ShowRemoteScreen(800, 600, false);
    remote_->RemoteLog("after");
    EXPECT_EQ(remote_->lines(), std::vector<std::string>{"after"});  // the old lines are not carried over
}

TEST_F(RemoteLogTest, OnlyTheScreenAskedToLogsTouches) {
    director_->input().dispatchTouches(engine::TouchPhase::Began, {{0, 10, 20.5f}});
    director_->input().dispatchTouches(engine::TouchPhase::Ended, {{0, 10, 20.5f}});
    // Two touches were sent but one line came out, so the end of a touch is not logged.
    EXPECT_EQ(remote_->lines(), std::vector<std::string>{"10 / 20.5"});
    remote_->ShowRemoteScreen(800, 600, false);
    director_->input().dispatchTouches(engine::TouchPhase::Began, {{0, 10, 20}});
    // Rebuilding with false clears the old line and must also end the earlier touch logging, or
    // "10 / 20" would appear here.
    EXPECT_TRUE(remote_->lines().empty());
}
