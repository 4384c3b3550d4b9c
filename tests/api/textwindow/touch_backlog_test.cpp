// Dragging a showing backlog and the scroll momentum after the release.
#include <cmath>

#include "TouchFixture.h"
#include "api/Timer.h"

namespace {

using apitest::TouchTest;

// The fixture plays the backlog's part: the touch code asks backlogShowing whether there is one to
// drag and hands each distance to backlogScroll, which keeps it in scrolls_. Tests hide the
// backlog by clearing showing_.
class BacklogDrag : public TouchTest {
protected:
    void SetUp() override {
        TouchTest::SetUp();
        api().hooks.backlogShowing = [this] { return showing_; };
        api().hooks.backlogScroll = [this](double dy) {
            // A hidden backlog answers false and records nothing, so scrolls_ holds only the
            // distances that were accepted.
            if (!showing_) return false;
            scrolls_.push_back(dy);
            return true;
        };
    }
    bool momentum() const { return api_->FindTimer(kova::TouchManager::kMomentumTimer) != nullptr; }

    bool showing_ = true;
    std::vector<double> scrolls_;
};

// Only y counts: 300, 290, 310, 330 give -10, 20, 20, whatever x does. The coast starts from the
// last move's 20, so its first step is 18.
TEST_F(BacklogDrag, EachMoveScrollsByItsDyAndTheReleaseCoastsDownByTenthsToBelowOne) {
    press(100, 300);
    move(100, 290);
    move(103, 310);
    move(90, 330);
    EXPECT_EQ(scrolls_, (std::vector<double>{-10, 20, 20}));
    release(90, 330);
    // Drops the drag distances so that only the coasting steps are compared below.
    scrolls_.clear();
    frames(60);
    std::vector<double> want;
    for (double dy = 20 * 0.9; ; dy *= 0.9) {
        want.push_back(dy);
        // The step that falls below 1 is still scrolled, which is why the push comes first: 20 *
        // 0.9^28 is about 1.05 and 20 * 0.9^29 about 0.94, hence 29 steps.
        if (std::abs(dy) < 1) break;
    }
    ASSERT_EQ(want.size(), 29u);
    ASSERT_EQ(scrolls_.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(scrolls_[i], want[i], 1e-9) << i;
    EXPECT_FALSE(momentum());
}

TEST_F(BacklogDrag, ANewPressOrAHiddenBacklogStopsTheMomentum) {
    press(100, 300);
    move(100, 250);
    release(100, 250);
    frames(3);
    EXPECT_TRUE(momentum());
    press(100, 250);
    EXPECT_FALSE(momentum());
    move(100, 200);
    release(100, 200);
    frames(2);
    ASSERT_TRUE(momentum());
    showing_ = false;
    const std::size_t before = scrolls_.size();
    frames(2);
    EXPECT_FALSE(momentum());
    EXPECT_EQ(scrolls_.size(), before);
}

TEST_F(BacklogDrag, AHiddenBacklogIsNeitherDraggedNorCoasts) {
    showing_ = false;
    press(100, 300);
    move(100, 250);
    release(100, 250);
    frames(3);
    EXPECT_TRUE(scrolls_.empty());
    EXPECT_FALSE(momentum());
}

// The last move decides the momentum, and here its distance is zero.
TEST_F(BacklogDrag, AReleaseWithoutALastMoveStartsNoMomentum) {
    press(100, 300);
    move(100, 300);  // dy 0
    release(100, 300);
    EXPECT_FALSE(momentum());
}

TEST_F(BacklogDrag, WithoutABacklogNothingScrolls) {
    // Calling an empty std::function throws, so the touch code has to check the hooks before using
    // them.
    api().hooks.backlogShowing = nullptr;
    api().hooks.backlogScroll = nullptr;
    press(100, 300);
    move(100, 250);
    release(100, 250);
    frames(2);
    EXPECT_FALSE(momentum());
}

}  // namespace
