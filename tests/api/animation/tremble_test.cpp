// The tremble ("떨림") on its timer: random jitter from Api::uniform around the base every frame,
// back at the base when its time is up, paused by tweens, ended by a cleared onAnim or a missing node,
// and started again from its saved user data.
#include "api/animation/Tremble.h"

#include <nlohmann/json.hpp>

#include "LogCapture.h"
#include "NamedAnimationFixture.h"
#include "TweenFixture.h"
#include "api/Api.h"
#include "api/Timer.h"
#include "api/animation/TweenSimple.h"

namespace {

using apitest::shown;
using kova::Node;
using nlohmann::json;

constexpr std::uint64_t kSeed = 20240611;

// The random source is replaced by a seeded one that counts its draws, so the tests can foretell
// positions exactly and can tell a frame that jittered from one that did not.
class TrembleTest : public apitest::NamedAnimationFixture<apitest::TweenTest> {
protected:
    void SetUp() override {
        NamedAnimationFixture::SetUp();
        // The source is seeded again for each test, so its numbers do not depend on which tests
        // ran before.
        api().uniform = [this, source = kova::seededUniform(kSeed)] {
            ++draws_;
            return source();
        };
    }
    std::shared_ptr<kova::Timer> onlyTimer() {
        auto timers = api()._regist_.Timers.values();
        return timers.size() == 1 ? timers[0] : nullptr;
    }
    // Each jitter takes two draws, one for each axis, so 30 jittered frames make 60.
    int draws_ = 0;
};

TEST_F(TrembleTest, JittersInItsSquareEveryFrameThenReturnsToTheBase) {
    auto n = top("n", 100, 200);
    // 0.51 seconds lies between 30 frames (0.5) and 31 frames (0.5167), so rounding in the summed
    // frame times cannot move the end to another frame. The time is given as text to check that it
    // is read as a number.
    start("떨림", *n, {{"폭", 4.0}, {"시간", "0.51"}, {"가속", "바운스아웃"}});
    EXPECT_EQ(n->isRunnVibe, true);
    EXPECT_EQ(n->serialize()["isRunnVibe"], true);
    auto timer = onlyTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->id->starts_with("AUTO_"));
    EXPECT_EQ(n->ActiveActions(), 0);

    // A second source with the same seed yields the same numbers, provided the tremble draws in
    // the same order and nothing else draws in between.
    auto expect = kova::seededUniform(kSeed);
    for (int frame = 1; frame <= 30; ++frame) {
        frames(1);
        // The order matters: the first draw is for x and the second for y.
        const double u = expect(), v = expect();
        // The draw is spread over the width and centred on the base: with width 4, a draw of 0
        // gives x = 98 and 0.5 gives 100. The easing passed above does not enter into it.
        const std::pair<double, double> want{100 + u * 4 - 2, 200 + v * 4 - 2};
        ASSERT_EQ(n->position(), want) << "frame " << frame;
        EXPECT_NEAR(shown(*n).x, want.first, 1e-3);
        EXPECT_NEAR(shown(*n).y, want.second, 1e-3);
        EXPECT_NEAR(timer->userdata["elapsed"].get<double>(), frame / 60.0, 1e-6);
    }
    EXPECT_EQ(draws_, 60);
    frames(1);  // 0.5167 seconds: past 0.51
    // The firing that finds the time used up still draws its two numbers, but the node ends at the
    // base all the same.
    EXPECT_EQ(draws_, 62);
    EXPECT_EQ(n->position(), (std::pair<double, double>{100, 200}));
    EXPECT_NEAR(shown(*n).x, 100, 1e-3);
    EXPECT_FALSE(n->isRunnVibe);
    // The key is left out of the record once the tremble is over, not written as false.
    EXPECT_FALSE(n->serialize().contains("isRunnVibe"));
    EXPECT_FALSE(timer->playing);
    EXPECT_EQ(api()._regist_.Timers.size(), 0u);
    frames(5);
    EXPECT_EQ(draws_, 62);
    EXPECT_EQ(n->position(), (std::pair<double, double>{100, 200}));
}

TEST_F(TrembleTest, DefaultsAreOnePixelForASecondAndAnUnreadableTimeIsASecond) {
    for (const apitest::AnimArgs& args : {apitest::AnimArgs{}, apitest::AnimArgs{{"시간", "길게"}}}) {
        auto n = top("n", 100, 200);
        start("떨림", *n, args);
        // The 60th frame is not examined, because sixty summed sixtieths may land on either side
        // of one second. 59 frames are surely short of it and 61 surely past it.
        for (int frame = 1; frame <= 59; ++frame) {
            frames(1);
            auto [x, y] = n->position();
            ASSERT_GE(x, 99.5);
            // Width 1 reaches half a pixel either way. The upper bound is exclusive because the
            // draw is expected to stay below 1.
            ASSERT_LT(x, 100.5);
            ASSERT_GE(y, 199.5);
            ASSERT_LT(y, 200.5);
        }
        EXPECT_TRUE(n->isRunnVibe);
        frames(2);
        EXPECT_FALSE(n->isRunnVibe);
        EXPECT_EQ(n->position(), (std::pair<double, double>{100, 200}));
        EXPECT_EQ(api()._regist_.Timers.size(), 0u);
    }
}

TEST_F(TrembleTest, ASecondTrembleOnATremblingNodeIsIgnored) {
    auto n = top("n", 100, 200);
    start("떨림", *n, {{"시간", 0.1}});
    auto first = onlyTimer();
    ASSERT_NE(first, nullptr);
    frames(2);
    start("떨림", *n, {{"시간", 5.0}, {"폭", 50.0}});
    EXPECT_EQ(onlyTimer(), first);
    // Eight frames in all make 0.133 seconds, past the first tremble's 0.1. Had the second start
    // replaced or extended it, the timer would still be running.
    frames(6);
    EXPECT_EQ(api()._regist_.Timers.size(), 0u);
    EXPECT_EQ(n->position(), (std::pair<double, double>{100, 200}));

    start("떨림", *n, {{"시간", 0.1}});  // free again
    EXPECT_NE(onlyTimer(), nullptr);
    // The test still holds the first timer, so its address cannot be reused and different pointers
    // really mean different timers.
    EXPECT_NE(onlyTimer(), first);
}

TEST_F(TrembleTest, StoppingTheNodesAnimationsEndsItAtTheBaseOnTheNextFrame) {
    auto n = top("n", 100, 200);
    start("떨림", *n, {{"폭", 10.0}});
    frames(5);
    EXPECT_NE(n->position(), (std::pair<double, double>{100, 200}));
    n->StopAction();  // what "애니메이션중지" does
    // Stopping only clears the node's flag. The timer notices at its next firing, so it is still
    // registered here.
    EXPECT_EQ(api()._regist_.Timers.size(), 1u);
    frames(1);
    // Five frames drew ten numbers and the ending firing adds none, unlike an end by time, which
    // draws once more for each axis.
    EXPECT_EQ(draws_, 10);
    EXPECT_EQ(n->position(), (std::pair<double, double>{100, 200}));
    EXPECT_NEAR(shown(*n).y, 200, 1e-3);
    EXPECT_FALSE(n->isRunnVibe);
    EXPECT_EQ(api()._regist_.Timers.size(), 0u);
}

TEST_F(TrembleTest, ATweenPausesTheJitterWhichThenResumesAroundTheOldBase) {
    auto n = top("n", 100, 200);
    start("떨림", *n, {{"폭", 4.0}, {"시간", 3.0}});
    frames(3);
    kova::MoveBy(0.25, 300, 0).run(*n);
    // Read after run(), because the tween has by then written its target into the stored position.
    // A jitter during the tween would overwrite that target.
    const auto during = n->position();
    const int drawn = draws_;
    int tweenFrames = 0;
    // The limit of 100 frames keeps a tween that never finishes from hanging the test. A quarter
    // of a second needs at least 15.
    while (n->ActiveActions() > 0 && tweenFrames < 100) {
        frames(1);
        ++tweenFrames;
        ASSERT_EQ(n->position(), during);
    }
    EXPECT_GE(tweenFrames, 15);
    EXPECT_EQ(draws_, drawn);  // no jitter while the tween ran
    EXPECT_GT(shown(*n).x, 350);

    frames(1);
    EXPECT_EQ(draws_, drawn + 2);
    auto [x, y] = n->position();
    // The jitter returns to the base kept in the timer's data, x = 100, and not to the tween's
    // target near 400.
    EXPECT_GE(x, 98);
    EXPECT_LT(x, 102);
    EXPECT_GE(y, 198);
    EXPECT_LT(y, 202);
}

TEST_F(TrembleTest, ItEndsWhenTheNodeIsGone) {
    auto n = top("n", 100, 200);
    start("떨림", *n, {{"시간", 3.0}});
    frames(2);
    api().DetachDisplay(n);
    frames(1);
    // Two frames made four draws. The firing after the detach finds no node and ends the timer
    // without drawing.
    EXPECT_EQ(draws_, 4);
    EXPECT_EQ(api()._regist_.Timers.size(), 0u);
}

// A save keeps the timer's user data; started again from it (as a load does, the node re-made without
// its tremble flag), the tremble goes on for the time it had left and ends at the same base.
TEST_F(TrembleTest, ItGoesOnFromItsSavedUserData) {
    auto n = top("n", 100, 200);
    start("떨림", *n, {{"폭", 4.0}, {"시간", 0.51}});
    frames(10);
    auto timer = onlyTimer();
    ASSERT_NE(timer, nullptr);
    const std::string id = *timer->id;
    const json saved = json::parse(timer->userdata.dump());
    EXPECT_NEAR(saved["elapsed"].get<double>(), 10 / 60.0, 1e-6);
    EXPECT_EQ(saved["bx"], 100);
    EXPECT_EQ(saved["by"], 200);
    EXPECT_EQ(saved["nodeId"], "n");
    EXPECT_EQ(saved["w"], 4);
    EXPECT_EQ(saved["d"], 0.51);

    api().ClearTimer();
    n->isRunnVibe.reset();
    // Frames that pass without a timer do not count. Elapsed time grows only with firings, so the
    // restored tremble still has 0.51 - 10/60 seconds to go.
    frames(3);
    auto restored = kova::restoreTremble(api(), saved, id);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(api().FindTimer(id), restored);
    EXPECT_EQ(n->isRunnVibe, true);
    start("떨림", *n, {{"시간", 9.0}});
    EXPECT_EQ(api()._regist_.Timers.size(), 1u);  // it counts as trembling

    // Ten firings before the save and twenty after make 0.5 seconds, still short of 0.51. The next
    // one makes 0.5167 and ends it.
    frames(20);
    EXPECT_TRUE(restored->playing);
    frames(1);  // 31 firings in all
    EXPECT_FALSE(restored->playing);
    EXPECT_EQ(n->position(), (std::pair<double, double>{100, 200}));
    EXPECT_FALSE(n->isRunnVibe);

    // Without an id the restored timer gets an automatic one. Whole numbers in the data are
    // accepted as well as fractions.
    auto again =
        kova::restoreTremble(api(), {{"elapsed", 0}, {"bx", 1}, {"by", 2}, {"nodeId", "n"}, {"w", 2}, {"d", 1}});
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->id->starts_with("AUTO_"));
}

TEST_F(TrembleTest, SavedDataThatIsNotATremblesStartsNothing) {
    const json good = {{"elapsed", 0}, {"bx", 1}, {"by", 2}, {"nodeId", "n"}, {"w", 2}, {"d", 1}};
    auto without = [&](const char* key) {
        json j = good;
        j.erase(key);
        return j;
    };
    auto with = [&](const char* key, json v) {
        json j = good;
        j[key] = std::move(v);
        return j;
    };
    // Covers data that is no object, a missing key, and text, number or null where another type is
    // needed.
    const json cases[] = {json::array(), json("text"),      json::object(),    without("nodeId"),
                          without("d"),  with("w", "넓게"), with("nodeId", 3), with("elapsed", nullptr)};
    for (const json& data : cases) {
        // A new capture for each row, so that the line logged for an earlier row cannot satisfy
        // this one.
        testing_support::LogCapture log;
        EXPECT_EQ(kova::restoreTremble(api(), data), nullptr) << data.dump();
        EXPECT_TRUE(log.contains("not a tremble's")) << data.dump();
        EXPECT_EQ(api()._regist_.Timers.size(), 0u);
    }

    // A timer whose data went bad stops at its next firing, with a line.
    auto timer = kova::restoreTremble(api(), good);
    ASSERT_NE(timer, nullptr);
    // Swapping the data under a running timer works because each firing reads it afresh. The
    // capture is opened only afterwards, so the logged line must come from the firing.
    timer->userdata = json::array();
    testing_support::LogCapture log;
    frames(1);
    EXPECT_FALSE(timer->playing);
    EXPECT_TRUE(log.contains("not a tremble's"));
}

}  // namespace
