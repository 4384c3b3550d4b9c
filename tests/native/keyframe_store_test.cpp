// The frame-animation store: compiling descriptions, frame queries, re-registration, refusals and
// per-node argument values.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "LogCapture.h"
#include "native/KeyframeStore.h"

namespace {

using nlohmann::json;
using native::KeyframeStore;

// "o" follows from the value's JSON type, 2 for a string and 1 for a number, so stmt(8, 0) carries
// 1 and stmt(11, "a.png") carries 2. Descriptions built here therefore always have "o" and "v" in
// agreement; the refusal cases have to break that by editing the parsed JSON.
json stmt(int channel, json value, int s = 0) {
    return {{"s", s}, {"t", channel}, {"o", value.is_string() ? 2 : 1}, {"v", value}};
}
// Frame numbers are doubles, so nlohmann writes 5 as 5.0. The accepted descriptions thus hold
// whole numbers in floating form, and the store must take them while refusing 1.5.
json key(double frame, json stmts) { return {{"frame", frame}, {"ln", 3}, {"stmts", std::move(stmts)}}; }
json track(double idx, json frames) { return {{"idx", idx}, {"ln", 2}, {"frames", std::move(frames)}}; }
// Returns the dumped text and not the json object, because registration takes a string and does
// the parsing itself.
std::string animation(const std::string& name, json tracks) {
    return json{{"name", name}, {"ln", 1}, {"nodes", std::move(tracks)}}.dump();
}

// Opacity 0 to 255 over frames 0-15; x from frame 5 to 20 with a turn at 10; texts at 0, 1 and 3.
std::string sample() {
    // json::array is spelled out at each level: nlohmann turns a plain brace list into an object
    // when its elements are pairs that start with a string, and guesses otherwise.
    return animation("샘플", json::array({track(1.0, json::array({
                                 key(0.0, json::array({stmt(8, 0), stmt(11, "a.png")})),
                                 key(1.0, json::array({stmt(11, "b.png")})),
                                 key(3.0, json::array({stmt(9, "")})),
                                 key(5.0, json::array({stmt(0, 10)})),
                                 key(10.0, json::array({stmt(0, 20)})),
                                 key(15.0, json::array({stmt(8, 255)})),
                                 key(20.0, json::array({stmt(0, -20, 7)})),
                             }))}));
}

// gtest builds a new fixture for each test, so registrations and node values never carry over from
// one test to the next, and the order of tests does not matter.
struct Store : ::testing::Test {
    KeyframeStore store;
    testing_support::LogCapture log;
    // Reads one value through a fresh handle and checks on the way that ZEK_isValue agrees with
    // ZEK_getNumberVal. Because of that check, any query added through this helper also tests the
    // agreement. An empty result means the channel has no value at that frame.
    std::optional<double> number(std::string_view name, int frame, int channel, int trackIndex = 0) {
        auto f = store.ZEK_getFrame(name, trackIndex, frame, "node", "");
        auto v = store.ZEK_getNumberVal(f, channel);
        EXPECT_EQ(store.ZEK_isValue(f, channel), v.has_value());
        // A plain number must come back with offset 0 and factor 1, so that value alone is the
        // result.
        if (v) {
            EXPECT_EQ(v->offset, 0);
            EXPECT_EQ(v->factor, 1);
        }
        return v ? std::optional<double>(v->value) : std::nullopt;
    }
    // The text counterpart of number(), for track 0. The string is copied into the result, so it
    // does not depend on how long the handle lives; a null pointer becomes nullopt, which keeps
    // "no text" apart from an empty text.
    std::optional<std::string> text(std::string_view name, int frame, int channel) {
        auto f = store.ZEK_getFrame(name, 0, frame, "node", "");
        const std::string* v = store.ZEK_getStringVal(f, channel);
        EXPECT_EQ(store.ZEK_isValue(f, channel), v != nullptr);
        return v ? std::optional<std::string>(*v) : std::nullopt;
    }
};

TEST_F(Store, FrameQueries) {
    ASSERT_TRUE(store.ZEK_registAnimation(sample()));
    EXPECT_TRUE(store.ZEK_isExists("샘플"));
    EXPECT_EQ(store.ZEK_numNode("샘플"), 1);
    // One more than the last key's frame: the last key is at 20, so the answer is 21.
    EXPECT_EQ(store.ZEK_getMaxFrame("샘플", 0), 21);
    struct Case {
        int frame, channel;
        std::optional<double> expected;
    };
    // Values between keys are linear. Opacity at frame 5 is 255 * 5 / 15 = 85. The x channel goes
    // from 10 to 20 over frames 5 to 10, so frame 7 gives 10 + 10 * 2 / 5 = 14, and then from 20
    // to -20 over ten frames, so frame 15 gives 0. Each channel counts its own keys: x has nothing
    // at frame 4 although the track has earlier keys, and the opacity key at 15 does not bend it.
    const Case numbers[] = {
        {-1, 8, std::nullopt}, {0, 8, 0.0},   {5, 8, 85.0},  {14, 8, 238.0}, {15, 8, 255.0},
        {16, 8, 255.0},        {21, 8, 255.0}, {500, 8, 255.0},                    // kept after the last key
        {4, 0, std::nullopt},  {5, 0, 10.0},  {7, 0, 14.0},  {10, 0, 20.0},  {15, 0, 0.0},
        {20, 0, -20.0},        {21, 0, -20.0},
        {0, 1, std::nullopt},  {0, 2, std::nullopt},  {10, 7, std::nullopt},     // never set
    };
    for (const Case& c : numbers) {
        auto got = number("샘플", c.frame, c.channel);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << "frame " << c.frame << " channel " << c.channel;
        // The assertion above has made sure that expected holds a value whenever got does, so both
        // can be dereferenced.
        if (got) {
            EXPECT_NEAR(*got, *c.expected, 1e-9) << "frame " << c.frame << " channel " << c.channel;
        }
    }

    struct TextCase {
        int frame, channel;
        std::optional<std::string> expected;
    };
    // Texts are neither interpolated nor held: "b.png" exists at frame 1 and is gone at frame 2.
    // The empty text at frame 3 counts as a value and must not be mistaken for nullopt.
    const TextCase texts[] = {
        {0, 11, "a.png"}, {1, 11, "b.png"}, {2, 11, std::nullopt}, {-1, 11, std::nullopt},
        {3, 9, ""},       {4, 9, std::nullopt}, {3, 10, std::nullopt}, {0, 9, std::nullopt},
    };
    for (const TextCase& c : texts)
        EXPECT_EQ(text("샘플", c.frame, c.channel), c.expected) << "frame " << c.frame << " channel " << c.channel;

    // A text channel asked for a number, and a numeric one for a text, carry nothing.
    auto f0 = store.ZEK_getFrame("샘플", 0, 0, "node", "");
    EXPECT_FALSE(store.ZEK_getNumberVal(f0, 11));
    EXPECT_EQ(store.ZEK_getStringVal(f0, 8), nullptr);
    // Channels just outside the range on both sides answer "no value" and must not index past the
    // stored ones.
    EXPECT_FALSE(store.ZEK_isValue(f0, 12));
    EXPECT_FALSE(store.ZEK_isValue(f0, -1));
}

TEST_F(Store, UnknownNamesAndTracksAnswerAsAnAnimationWithoutValues) {
    ASSERT_TRUE(store.ZEK_registAnimation(sample()));
    EXPECT_FALSE(store.ZEK_isExists("없음"));
    EXPECT_EQ(store.ZEK_numNode("없음"), 0);
    // An unknown name, the index just past the only track, and a negative index.
    for (auto [name, index] : {std::pair<const char*, int>{"없음", 0}, {"샘플", 1}, {"샘플", -1}}) {
        EXPECT_EQ(store.ZEK_getMaxFrame(name, index), 0) << name << index;
        auto f = store.ZEK_getFrame(name, index, 0, "node", "");
        // Runs over the whole channel range, since a handle for a missing track still has to be
        // usable in each query.
        for (int c = 0; c < native::kKeyframeChannels; ++c) EXPECT_FALSE(store.ZEK_isValue(f, c)) << name << c;
    }
}

TEST_F(Store, TracksFollowTheirIdxAndKeyframesTheirFrameNumbers) {
    // Listed out of order; frame 4 set twice: the later statement holds.
    ASSERT_TRUE(store.ZEK_registAnimation(
        animation("둘", json::array({track(2.0, json::array({key(9.0, json::array({stmt(8, 2)}))})),
                                     track(1.0, json::array({
                                                    key(4.0, json::array({stmt(2, 1), stmt(2, 3)})),
                                                    key(0.0, json::array({stmt(2, 0)})),
                                                    key(4.0, json::array({stmt(11, "x")})),
                                                    key(4.0, json::array({stmt(11, "y")})),
                                                })),
                                     track(3.0, json::array())}))));
    // The track with no frames still counts as a node.
    EXPECT_EQ(store.ZEK_numNode("둘"), 3);
    // Track indexes follow the sorted idx values, not the listing order. Index 0 is idx 1 with its
    // last key at 4, giving 5; index 1 is idx 2 with its last key at 9, giving 10; index 2 has no
    // keys and gives 0.
    EXPECT_EQ(store.ZEK_getMaxFrame("둘", 0), 5);
    EXPECT_EQ(store.ZEK_getMaxFrame("둘", 1), 10);
    EXPECT_EQ(store.ZEK_getMaxFrame("둘", 2), 0);
    // Halfway from 0 at frame 0 to 3 at frame 4. Had the earlier statement of frame 4 held, the
    // result would be 0.5.
    EXPECT_EQ(number("둘", 2, 2), 1.5);
    EXPECT_EQ(number("둘", 4, 2), 3.0);
    // Several keys with the same frame number are merged. The text comes from the last of them,
    // while the number on channel 2 from the first one is still there.
    EXPECT_EQ(text("둘", 4, 11), "y");
    EXPECT_EQ(number("둘", 9, 8, 1), 2.0);
}

TEST_F(Store, RegisteringANameAgainServesTheNewerDescriptionWhileOldHandlesStayValid) {
    // Fades from 0 to the given value over ten frames, so frame 5 reads half of it and shows which
    // description answered.
    auto fade = [](double to) {
        return animation("페이드", json::array({track(1.0, json::array({key(0.0, json::array({stmt(8, 0)})),
                                                                       key(10.0, json::array({stmt(8, to)}))}))}));
    };
    ASSERT_TRUE(store.ZEK_registAnimation(fade(100)));
    // Taken before the second registration on purpose; it is read again at the end of the test.
    auto old = store.ZEK_getFrame("페이드", 0, 5, "node", "");
    ASSERT_TRUE(store.ZEK_registAnimation(fade(200)));
    EXPECT_EQ(number("페이드", 5, 8), 100.0);
    // Half of the first target, 100. The handle goes on answering from the description it was
    // taken from, so replacing an animation must not free or overwrite data that a handle still
    // uses.
    EXPECT_EQ(store.ZEK_getNumberVal(old, 8)->value, 50.0);
}

TEST_F(Store, MalformedDescriptionsAreRefusedWithALineAndRegisterNothing) {
    const std::string good = sample();
    // Parses the good text anew for each case, so one change never leaks into the next and each
    // description has a single fault.
    auto with = [&](auto change) {
        json j = json::parse(good);
        change(j);
        return j.dump();
    };
    // The second text is a fragment the log line must contain. Positions in messages count from 1,
    // so the edit to frames[1] is reported as keyframe 2. 1e12 is a whole number but too large for
    // a 32-bit int. A text under "v" and a wrong "o" both break the agreement of the two, yet each
    // is reported under its own key.
    const std::pair<std::string, std::string> cases[] = {
        {"{\"name\":\"샘플\",", "not JSON"},
        {"[]", "not an object"},
        {with([](json& j) { j.erase("name"); }), "no \"name\""},
        {with([](json& j) { j["name"] = 3; }), "\"name\""},
        {with([](json& j) { j["name"] = ""; }), "\"name\""},
        {with([](json& j) { j.erase("nodes"); }), "no \"nodes\""},
        {with([](json& j) { j["nodes"] = "x"; }), "\"nodes\" is not a list"},
        {with([](json& j) { j["nodes"][0] = 1; }), "track 1 is not an object"},
        {with([](json& j) { j["nodes"][0]["idx"] = "1"; }), "\"idx\""},
        {with([](json& j) { j["nodes"][0].erase("frames"); }), "no \"frames\""},
        {with([](json& j) { j["nodes"][0]["frames"][1]["frame"] = 1.5; }), "keyframe 2: \"frame\""},
        {with([](json& j) { j["nodes"][0]["frames"][1]["frame"] = -1; }), "keyframe 2: \"frame\""},
        {with([](json& j) { j["nodes"][0]["frames"][1]["frame"] = 1e12; }), "keyframe 2: \"frame\""},
        {with([](json& j) { j["nodes"][0]["frames"][1].erase("stmts"); }), "no \"stmts\""},
        {with([](json& j) { j["nodes"][0]["frames"][0]["stmts"][0]["t"] = 12; }), "\"t\""},
        {with([](json& j) { j["nodes"][0]["frames"][0]["stmts"][0]["t"] = 0.5; }), "\"t\""},
        {with([](json& j) { j["nodes"][0]["frames"][0]["stmts"][0]["v"] = "255"; }), "\"v\" is not a number"},
        {with([](json& j) { j["nodes"][0]["frames"][0]["stmts"][1]["v"] = 1; }), "\"v\" is not a text"},
        {with([](json& j) { j["nodes"][0]["frames"][0]["stmts"][0]["o"] = 2; }), "\"o\""},
        {with([](json& j) { j["nodes"][0]["frames"][0]["stmts"][0].erase("v"); }), "no \"v\""},
    };
    for (const auto& [text, why] : cases) {
        // A new capture for each case, so the count below covers this one registration.
        testing_support::LogCapture lines;
        EXPECT_FALSE(store.ZEK_registAnimation(text)) << why;
        // Nothing has been registered under this name yet, so its presence would mean that a
        // refused description was partly stored.
        EXPECT_FALSE(store.ZEK_isExists("샘플")) << why;
        // Must be an ASSERT, because the next check reads the first line.
        ASSERT_EQ(lines.lines().size(), 1u) << why;
        EXPECT_NE(lines.lines()[0].find(why), std::string::npos) << lines.lines()[0];
    }
    // A refused re-registration leaves the registered description in place.
    ASSERT_TRUE(store.ZEK_registAnimation(good));
    EXPECT_FALSE(store.ZEK_registAnimation(with([](json& j) { j["nodes"][0]["frames"][0]["frame"] = "0"; })));
    EXPECT_EQ(store.ZEK_getMaxFrame("샘플", 0), 21);
}

TEST_F(Store, ArgumentValuesAreKeptPerNodeUntilDropped) {
    EXPECT_TRUE(store.ZEK_registNumberValue("a", "k", 3));
    EXPECT_TRUE(store.ZEK_registStringValue("a", "s", "텍스트"));
    EXPECT_TRUE(store.ZEK_registNumberValue("b", "k", 4));
    // Same key as the number 3 set above: a later value replaces the earlier one even when its
    // type differs.
    EXPECT_TRUE(store.ZEK_registStringValue("a", "k", "replaced"));
    ASSERT_NE(store.nodeValue("a", "k"), nullptr);
    EXPECT_EQ(std::get<std::string>(*store.nodeValue("a", "k")), "replaced");
    EXPECT_EQ(std::get<std::string>(*store.nodeValue("a", "s")), "텍스트");
    store.ZEK_deleteNodeValue("a");
    // Dropping a node that never had values is allowed and does nothing to the others.
    store.ZEK_deleteNodeValue("nobody");
    EXPECT_EQ(store.nodeValue("a", "k"), nullptr);
    EXPECT_EQ(store.nodeValue("a", "s"), nullptr);
    EXPECT_EQ(std::get<double>(*store.nodeValue("b", "k")), 4);
}

}  // namespace
