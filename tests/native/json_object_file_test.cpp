/*
 * Feeds texts to parseJsonObject and checks the status, the members kept and the names of those
 * dropped. The first test covers nesting depth and which status wins when a text has several
 * faults. The second checks the byte offset reported for broken UTF-8.
 */
#include <gtest/gtest.h>

#include "native/JsonObjectFile.h"

using nlohmann::json;
using namespace native;
using Status = JsonObjectRead::Status;

namespace {

std::string arrays(int levels) { return std::string(static_cast<size_t>(levels), '[') + std::string(static_cast<size_t>(levels), ']'); }

}  // namespace

TEST(JsonObjectFile, EntriesPastTheDepthLimitAreDroppedWhole) {
    struct Case {
        std::string text;
        Status status;
        json object;
        std::vector<std::string> dropped;
    };
    // The outer object counts as a level: 63 arrays inside it make 64 levels and are kept, 64 make
    // 65 and cost the whole member. Bad UTF-8 wins over excess depth.
    const Case cases[] = {
        {R"({"a": 1, "b": {"$bytes": "/w=="}})", Status::Object, {{"a", 1}, {"b", {{"$bytes", "/w=="}}}}, {}},
        {"{\"a\": " + arrays(63) + "}", Status::Object, {{"a", json::parse(arrays(63))}}, {}},
        {"{\"a\": " + arrays(64) + ", \"b\": 2}", Status::Object, {{"b", 2}}, {"a"}},
        {"{\"a\": [1, {\"x\": " + arrays(200000) + "}], \"b\": " + arrays(70) + ", \"c\": 3}", Status::Object,
         {{"c", 3}}, {"a", "b"}},
        {arrays(100000), Status::NotObject, json::object(), {}},
        {"{\"a\": " + std::string(100000, '['), Status::NotJson, json::object(), {}},
        {"", Status::NotJson, json::object(), {}},
        {"[1]", Status::NotObject, json::object(), {}},
        {"{\"a\": \"\xff\"}", Status::NotUtf8, json::object(), {}},
        {"{\"a\": " + arrays(100000) + ", \"\xea\xb0\": 1}", Status::NotUtf8, json::object(), {}},
    };
    for (const auto& c : cases) {
        JsonObjectRead read = parseJsonObject(c.text);
        const std::string shown = c.text.substr(0, 60);
        EXPECT_EQ(read.status, c.status) << shown;
        EXPECT_EQ(read.object, c.object) << shown;
        EXPECT_EQ(read.dropped, c.dropped) << shown;
        // dump throws on a string that is not UTF-8, so this also checks the text of what was
        // kept.
        EXPECT_NO_THROW((void)read.object.dump()) << shown;
    }
}

TEST(JsonObjectFile, TheFirstByteThatIsNotUtf8IsNamed) {
    // Offsets count bytes and point at the start of the broken sequence: in the third text seven
    // ASCII bytes precede the cut syllable, giving 7.
    const std::pair<std::string, size_t> cases[] = {
        {"\xff{}", 0}, {"{\"\xef\xbf\xbd\": \"\xc0\x80\"}", 9}, {"{\"a\": \"\xea\xb0\"}", 7}, {"{\"\xed\xa0\x80\": 1}", 2},
    };
    for (const auto& [text, offset] : cases) {
        JsonObjectRead read = parseJsonObject(text);
        EXPECT_EQ(read.status, Status::NotUtf8) << text;
        EXPECT_EQ(read.badByte, offset) << text;
    }
    EXPECT_EQ(parseJsonObject("{\"\xef\xbf\xbd\": 1}").status, Status::Object) << "U+FFFD itself is a character";
}
