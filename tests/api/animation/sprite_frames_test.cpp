// The sprite frames ("스프라이트") on their timer: images <name><index>.png one per frame time, one
// pass or cycling, stopped by a missing node, a cleared onAnim or another image, and started again
// from their saved user data after the node was re-made from its record.
#include <map>
#include <nlohmann/json.hpp>

#include "LogCapture.h"
#include "NamedAnimationFixture.h"
#include "PictureFixture.h"
#include "api/Api.h"
#include "api/Timer.h"
#include "api/animation/SpriteFrames.h"
#include "api/nodes/NodeRecord.h"
#include "api/nodes/Sprite.h"
#include "engine/gfx/Texture.h"
#include "engine/scene/Sprite.h"

namespace {

using apitest::AnimArgs;
using kova::Sprite;
using nlohmann::json;

// Images differ only in pixel width, so a test can tell which one a sprite shows by measuring its
// texture instead of comparing file names. The timers under test are read straight from the api's
// registry.
class SpriteFramesTest : public apitest::NamedAnimationFixture<apitest::PictureTest> {
protected:
    void SetUp() override {
        NamedAnimationFixture::SetUp();
        // Told apart by their widths.
        for (const auto& [width, name] : kImages) png(root_, name + ".png", apitest::kRed, width, 8);
    }
    // The default id "s" is reused by the loops below, which attach a new sprite for each case. A
    // failed creation is reported by EXPECT_NE without stopping, so the attach still runs with the
    // null pointer.
    std::shared_ptr<Sprite> sprite(const std::string& id = "s") {
        auto s = Sprite::create(api(), id, "stand.png", std::nullopt, true);
        EXPECT_NE(s, nullptr);
        api().AttachDisplay(s);
        return s;
    }
    // Looks the texture's width up in kImages: 12 gives "walk2", and a width outside the table
    // gives "?". The engine sprite is dereferenced unchecked, so a caller whose node may have lost
    // it must test s.sprite() first.
    static std::string showing(const Sprite& s) {
        auto it = kImages.find(s.sprite()->texture()->width());
        return it == kImages.end() ? "?" : it->second;
    }
    // The images shown after each of n frames.
    std::vector<std::string> run(const Sprite& s, int n) {
        std::vector<std::string> out;
        // Frames are advanced singly so that an image shown for just one frame still gets its own
        // entry.
        for (int i = 0; i < n; ++i) {
            frames(1);
            out.push_back(showing(s));
        }
        return out;
    }
    // Null stands for no timer as well as for several, so a non-null result also proves there is
    // exactly one. The returned shared pointer keeps the timer readable after the registry has
    // dropped it.
    std::shared_ptr<kova::Timer> onlyTimer() {
        auto timers = api()._regist_.Timers.values();
        return timers.size() == 1 ? timers[0] : nullptr;
    }

    // The widths are the keys and must stay distinct. A new image needs an entry here, since SetUp
    // draws the files from this map and showing() reads it backwards.
    static inline const std::map<int, std::string> kImages = {{4, "stand"},  {8, "walk1"},  {12, "walk2"},
                                                              {16, "walk3"}, {20, "other"}, {24, "walk0"}};
};

// walk, from 3 to 1, 0.1 seconds a frame, one pass: walk3, walk2 and walk1 six frames apart, the first
// once 0.1 seconds have passed, then the timer ends.
TEST_F(SpriteFramesTest, OnePassShowsEachFrameOnceAFrameTimeApartThenEnds) {
    auto s = sprite();
    // A start above the end makes the images run downwards. Both ends count, so 3 to 1 gives a
    // timer count of 3.
    start("스프라이트", *s, {{"스프라이트", "walk"}, {"시작", 3.0}, {"끝", 1.0}, {"프레임시간", 0.1}, {"반복", 1.0}});
    auto timer = onlyTimer();
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(timer->count, 3);
    std::vector<std::pair<int, std::string>> changes;
    std::string last = showing(*s);
    EXPECT_EQ(last, "stand");
    for (int frame = 1; frame <= 40; ++frame) {
        frames(1);
        // Only changes are recorded, and the assignment inside the call moves the comparison on to
        // the new image. With 0.1 seconds at 60 frames a second the list becomes, for example, (6,
        // walk3), (12, walk2), (18, walk1).
        if (showing(*s) != last) changes.emplace_back(frame, last = showing(*s));
    }
    ASSERT_EQ(changes.size(), 3u);
    // The first change may fall on the sixth or the seventh frame. The later ones are measured
    // from it, so their spacing must be exactly six frames either way.
    EXPECT_TRUE(changes[0].first == 6 || changes[0].first == 7) << changes[0].first;
    EXPECT_EQ(changes[1].first, changes[0].first + 6);
    EXPECT_EQ(changes[2].first, changes[0].first + 12);
    EXPECT_EQ(changes[0].second, "walk3");
    EXPECT_EQ(changes[1].second, "walk2");
    EXPECT_EQ(changes[2].second, "walk1");
    EXPECT_FALSE(timer->playing);
    EXPECT_EQ(api()._regist_.Timers.size(), 0u);
}

TEST_F(SpriteFramesTest, FramesRunOnePassOrCycleFromTheStartAgain) {
    struct Case {
        AnimArgs args;
        std::vector<std::string> shown;
        // Tells whether the timer is still registered after the last expected image: true for a
        // cycle, false for a finished pass.
        bool goesOn;
    };
    // Numbers may come as text, as "3" and "0" do. A missing or zero "반복" cycles, while 1, -2 and
    // the unreadable "한번" each give one pass. The one-pass rows list more frames than the pass has
    // images, which checks that the last image stays: 3 to 0 shows walk3, walk2, walk1, walk0 and
    // then walk0 again.
    const Case cases[] = {
        {{{"시작", 1.0}, {"끝", 3.0}, {"반복", "1"}}, {"walk1", "walk2", "walk3", "walk3", "walk3"}, false},
        {{{"시작", "3"}, {"끝", "0"}, {"반복", -2.0}}, {"walk3", "walk2", "walk1", "walk0", "walk0", "walk0"}, false},
        {{{"시작", 1.0}, {"끝", 3.0}}, {"walk1", "walk2", "walk3", "walk1", "walk2", "walk3", "walk1"}, true},
        {{{"시작", 3.0}, {"끝", 2.0}, {"반복", 0.0}}, {"walk3", "walk2", "walk3", "walk2", "walk3"}, true},
        {{}, {"walk1", "walk1", "walk1", "walk1"}, true},  // 1 to 1, cycling
        {{{"끝", 1.0}, {"반복", 1.0}}, {"walk1", "walk1", "walk1"}, false},
        {{{"시작", 1.0}, {"끝", 2.0}, {"반복", "한번"}}, {"walk1", "walk2", "walk2", "walk2"}, false},  // no number
    };
    for (const Case& c : cases) {
        auto s = sprite();
        AnimArgs args = c.args;
        args.emplace_back("스프라이트", "walk");
        args.emplace_back("프레임시간", 0.0);  // every frame
        start("스프라이트", *s, args);
        // The pointer difference is the row's index in the table, printed because the rows have no
        // names.
        EXPECT_EQ(run(*s, int(c.shown.size())), c.shown) << (&c - cases);
        EXPECT_EQ(api()._regist_.Timers.size(), c.goesOn ? 1u : 0u) << (&c - cases);
        // A cycling row leaves its timer running. Without this the next row would find two timers
        // registered, or one where it expects none.
        api().ClearTimer();
    }
}

TEST_F(SpriteFramesTest, TheFramesStopWhenTheNodeTheFlagOrTheImageChanges) {
    struct Case {
        const char* name;
        // Applied after walk1 and walk2 have been shown, in the middle of a cycle that would
        // otherwise go on without end.
        std::function<void(Sprite&)> change;
        std::string stays;
    };
    const Case cases[] = {
        {"another image", [](Sprite& s) { s.setSprite("other.png"); }, "other"},
        {"animations stopped", [](Sprite& s) { s.StopAction(); }, "walk2"},
        {"node detached", [this](Sprite& s) { api().DetachDisplay(s.shared_from_this()); }, "walk2"},
    };
    for (const Case& c : cases) {
        auto s = sprite();
        start("스프라이트", *s, {{"스프라이트", "walk"}, {"시작", 1.0}, {"끝", 3.0}, {"프레임시간", 0.0}});
        EXPECT_EQ(run(*s, 2), (std::vector<std::string>{"walk1", "walk2"})) << c.name;
        c.change(*s);
        // A cycle left running would show walk3, walk1 and walk2 in these three frames and so be
        // back at walk2. The empty registry is therefore what proves the stop in the rows that
        // stay on walk2.
        frames(3);
        EXPECT_EQ(api()._regist_.Timers.size(), 0u) << c.name;
        // A detached node may have no engine sprite left, and showing() would dereference it, so
        // the image is compared only when there is one.
        if (s->sprite()) {
            EXPECT_EQ(showing(*s), c.stays) << c.name;
        }
    }
}

TEST_F(SpriteFramesTest, AnEmptyNameStartsNothing) {
    auto s = sprite();
    // A name left out and an empty name are treated alike: no timer is made, and the sprite keeps
    // its own image.
    start("스프라이트", *s, {{"시작", 1.0}, {"끝", 3.0}});
    start("스프라이트", *s, {{"스프라이트", ""}, {"시작", 1.0}});
    EXPECT_EQ(api()._regist_.Timers.size(), 0u);
    frames(10);
    EXPECT_EQ(showing(*s), "stand");
}

// A save keeps the node's record and the timer's data; the load re-makes the node from its record
// (showing its first image again) and starts the timer from the data: the pass goes on where it was.
TEST_F(SpriteFramesTest, APassGoesOnFromItsSavedUserDataAfterTheNodeIsReMade) {
    auto s = sprite();
    start("스프라이트", *s, {{"스프라이트", "walk"}, {"시작", 1.0}, {"끝", 3.0}, {"프레임시간", 0.0}, {"반복", 1.0}});
    EXPECT_EQ(run(*s, 1), std::vector<std::string>{"walk1"});
    auto timer = onlyTimer();
    ASSERT_NE(timer, nullptr);
    const std::string id = *timer->id;
    // Going through text and back checks that the data survives being written to a save, not just
    // being copied in memory.
    const json saved = json::parse(timer->userdata.dump());
    EXPECT_EQ(saved["texture"], s->getTextureName());
    // The index is the image to show next, not the one on screen: after one frame walk1 is showing
    // and 2 is stored. Likewise "left" is 3 - 1 = 2 images still to come.
    EXPECT_EQ(saved["index"], 2);
    EXPECT_EQ(saved["name"], "walk");
    EXPECT_EQ(saved["backward"], false);
    EXPECT_EQ(saved["start"], 1);
    EXPECT_EQ(saved["end"], 3);
    EXPECT_EQ(saved["nodeId"], "s");
    EXPECT_EQ(saved["frameTime"], 0);
    EXPECT_EQ(saved["left"], 2);
    const json record = s->serialize();

    // Timer and node are both removed, so what follows can rest only on the saved data and the
    // record.
    api().ClearTimer();
    api().DetachDisplay(s);
    auto made = kova::genNode(api(), record);
    ASSERT_NE(made, nullptr);
    api().AttachDisplay(made);
    auto again = std::dynamic_pointer_cast<Sprite>(made);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(showing(*again), "stand");
    // A cleared onAnim ends the frames, so the re-made node must carry the flag before the timer
    // is restored, or the pass would stop at once.
    ASSERT_TRUE(again->onAnim);

    auto restored = kova::restoreSpriteFrames(api(), saved, id);
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(api().FindTimer(id), restored);
    EXPECT_EQ(restored->count, 2);
    // The node shows stand again although walk1 was showing at the save. The pass must still go on
    // with walk2 and walk3, and the third frame checks that it then stays there.
    EXPECT_EQ(run(*again, 3), (std::vector<std::string>{"walk2", "walk3", "walk3"}));
    EXPECT_FALSE(restored->playing);
}

TEST_F(SpriteFramesTest, ACycleGoesOnFromItsSavedUserData) {
    auto s = sprite();
    start("스프라이트", *s, {{"스프라이트", "walk"}, {"시작", 3.0}, {"끝", 1.0}, {"프레임시간", 0.0}});
    EXPECT_EQ(run(*s, 2), (std::vector<std::string>{"walk3", "walk2"}));
    const json saved = onlyTimer()->userdata;
    // A cycle has no number of images left. That is saved as null, and it comes back as a timer
    // without a count.
    EXPECT_TRUE(saved["left"].is_null());
    EXPECT_EQ(saved["backward"], true);
    api().ClearTimer();
    auto restored = kova::restoreSpriteFrames(api(), saved);
    ASSERT_NE(restored, nullptr);
    EXPECT_FALSE(restored->count);
    // The saved cycle had shown walk3 and walk2, so it resumes at walk1, the end of the range, and
    // then wraps round to walk3.
    EXPECT_EQ(run(*s, 5), (std::vector<std::string>{"walk1", "walk3", "walk2", "walk1", "walk3"}));
    EXPECT_TRUE(restored->playing);
}

TEST_F(SpriteFramesTest, SavedDataThatIsNotASpriteFrameRecordStartsNothing) {
    auto s = sprite();
    start("스프라이트", *s, {{"스프라이트", "walk"}, {"프레임시간", 0.0}});
    const json good = onlyTimer()->userdata;
    api().ClearTimer();
    // Both helpers change a copy, so each row differs from the good record in a single key.
    auto with = [&](const char* key, json v) {
        json j = good;
        j[key] = std::move(v);
        return j;
    };
    auto without = [&](const char* key) {
        json j = good;
        j.erase(key);
        return j;
    };
    // Covers data that is no object, missing keys and values of the wrong type. The number 1 is
    // not taken for a boolean in "backward", and a null node id is refused too.
    const json cases[] = {json::array(),      json::object(),      without("name"),
                          without("index"),   without("backward"), with("start", "처음"),
                          with("left", "몇"), with("backward", 1), with("nodeId", nullptr)};
    for (const json& data : cases) {
        testing_support::LogCapture log;
        EXPECT_EQ(kova::restoreSpriteFrames(api(), data), nullptr) << data.dump();
        EXPECT_TRUE(log.contains("not a sprite-frame record")) << data.dump();
        EXPECT_EQ(api()._regist_.Timers.size(), 0u);
    }
    // The unchanged record still starts a timer, so the refusals above come from the edits and not
    // from the node or the api.
    EXPECT_NE(kova::restoreSpriteFrames(api(), good), nullptr);
}

}  // namespace
