/*
 * Checks that strings, numbers and names of arbitrary content survive being written as JSON and
 * read back. Values go out through textToJson or numberToJson, which wrap what JSON cannot hold in
 * a one-member tag object, and come back through scalarFromJson. Names become object keys through
 * nameToKey and nameFromKey, where no tag object fits, so a prefix marks the encoded ones. Fixed
 * tables pin the exact forms, and seeded random strings test the round trip.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "base/Utf8.h"
#include "native/JsonText.h"

using nlohmann::json;
using namespace native;

TEST(JsonText, TextsThatAreNotUtf8AreTaggedBase64) {
    struct Case {
        std::string text;
        json expected;
    };
    // The double braces build an object with one member; single braces would build an array of two
    // strings. For the cut syllable, bytes EA B0 split into the six-bit groups 58, 43 and 0, hence
    // "6rA=".
    const Case cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"한글", "한글"},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},              // four-byte character
        {std::string("a\0b", 3), std::string("a\0b", 3)},     // NUL is valid UTF-8
        {"\xEA\xB0", {{"$bytes", "6rA="}}},                   // a Korean syllable cut short
        {"\xFF", {{"$bytes", "/w=="}}},
        {"\x80", {{"$bytes", "gA=="}}},                       // lone continuation byte
        {"\xC0\x80", {{"$bytes", "wIA="}}},                   // overlong NUL
        {"\xE0\x80\xAF", {{"$bytes", "4ICv"}}},               // overlong slash
        {"\xED\xA0\x80", {{"$bytes", "7aCA"}}},               // surrogate
        {"\xF4\x90\x80\x80", {{"$bytes", "9JCAgA=="}}},       // above U+10FFFF
        {"ok\xEA", {{"$bytes", "b2vq"}}},
    };
    for (const auto& c : cases) {
        // The expected form doubles as the expected validity: a plain string means valid UTF-8, a
        // tag object means not.
        EXPECT_EQ(base::isValidUtf8(c.text), c.expected.is_string()) << c.expected.dump();
        EXPECT_EQ(textToJson(c.text), c.expected);
        auto back = scalarFromJson(c.expected);
        ASSERT_TRUE(back.has_value()) << c.expected.dump();
        EXPECT_EQ(back->kind, JsonScalar::Kind::Text);
        EXPECT_EQ(back->text, c.text);
    }
}

TEST(JsonText, NonFiniteNumbersAreTagged) {
    EXPECT_EQ(numberToJson(1.5), json(1.5));
    EXPECT_EQ(numberToJson(-0.001), json(-0.001));
    EXPECT_EQ(numberToJson(INFINITY), json({{"$number", "inf"}}));
    EXPECT_EQ(numberToJson(-INFINITY), json({{"$number", "-inf"}}));
    EXPECT_EQ(numberToJson(NAN), json({{"$number", "nan"}}));

    // The trip goes through real JSON text because nlohmann writes a bare non-finite number as
    // null, which would lose the value.
    for (double n : {0.0, 1e300, -7.25, double(INFINITY), double(-INFINITY)}) {
        auto back = scalarFromJson(json::parse(numberToJson(n).dump()));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->kind, JsonScalar::Kind::Number);
        EXPECT_EQ(back->number, n);
    }
    // NaN is unequal to itself, so it cannot join the loop above, which compares with EXPECT_EQ.
    auto nan = scalarFromJson(json::parse(numberToJson(NAN).dump()));
    ASSERT_TRUE(nan.has_value());
    EXPECT_TRUE(std::isnan(nan->number));
}

TEST(JsonText, PlainScalarsAndRejectedForms) {
    auto b = scalarFromJson(json(true));
    ASSERT_TRUE(b.has_value());
    EXPECT_EQ(b->kind, JsonScalar::Kind::Bool);
    EXPECT_TRUE(b->boolean);
    // This is 2^64 - 1, the largest unsigned 64-bit integer. A double cannot hold it exactly, so
    // both sides of the comparison round to 2^64.
    auto big = scalarFromJson(json::parse("18446744073709551615"));
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(big->number, 18446744073709551615.0);

    // A tag counts only as the sole member, with a string value that decodes: "abc" fails because
    // its length is not a multiple of four, and the extra "x" spoils an otherwise valid "AA==".
    const char* rejected[] = {
        "null", "[]", "[1]", "{}", R"({"$bytes": 5})", R"({"$bytes": "!!!!"})", R"({"$bytes": "abc"})",
        R"({"$bytes": "AA==", "x": 1})", R"({"$number": "zzz"})", R"({"$number": 1})", R"({"other": "inf"})",
    };
    for (const char* text : rejected) EXPECT_EQ(scalarFromJson(json::parse(text)), std::nullopt) << text;
}

TEST(JsonText, Base64KnownVectors) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
        {std::string("\0", 1), "AA=="}, {std::string("\0\0", 2), "AAA="}, {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(bytes), text);
        EXPECT_EQ(base64Decode(text), bytes) << text;
    }
    // These cover wrong lengths, characters outside the alphabet, too much padding, padding before
    // a digit, and spaces. Several are a multiple of four long, so a length check alone would not
    // reject them.
    for (const char* bad : {"Zg=", "Z", "Zm9v!A==", "Zm 9", "====", "A===", "AA=A", "AA==    ", "    "})
        EXPECT_EQ(base64Decode(bad), std::nullopt) << bad;
}

// Any byte string survives the trip through JSON text and back, whatever its encoding.
TEST(JsonText, ArbitraryBytesSurviveDumpAndParse) {
    // The fixed seed gives the same strings on each run, so a failure can be repeated.
    std::mt19937 rng(12345);
    std::vector<std::string> texts;
    for (int c = 0; c < 256; ++c) texts.push_back(std::string(1, static_cast<char>(c)));
    for (int n = 0; n < 500; ++n) {
        std::string s(rng() % 24, '\0');
        // A quarter of the bytes are forced into ASCII and half of the rest land there anyway, 5/8
        // in all, which mixes valid stretches with broken ones.
        for (auto& ch : s) ch = static_cast<char>(rng() % 4 == 0 ? rng() % 128 : rng() % 256);
        texts.push_back(std::move(s));
    }
    for (const auto& t : texts) {
        json parsed = json::parse(json{{"k", textToJson(t)}}.dump());
        auto back = scalarFromJson(parsed["k"]);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->text, t);
    }
}

TEST(JsonText, NamesAreKeysThatReadBackAsTheSameName) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"$a", "$a"},
        {"$이름", "$이름"},
        {"$bytes:x", "$bytes:x"},
        {"`bytes", "`bytes"},
        {"$\xEA\xB0", "`bytes:JOqw"},                   // a Korean syllable cut by bytes
        {"$\xEA\xB1", "`bytes:JOqx"},                   // another one: no collision
        {"\xFF", "`bytes:/w=="},
        {"`bytes:JGE=", "`bytes:YGJ5dGVzOkpHRT0="},        // a real name in the encoded form is encoded too
        {"`bytes:", "`bytes:YGJ5dGVzOg=="},
    };
    for (const auto& [name, key] : cases) {
        // A valid name that already looks encoded must be encoded again: written plainly,
        // "`bytes:JGE=" could be mistaken for the encoding of "$a".
        EXPECT_EQ(nameToKey(name), key) << name;
        EXPECT_TRUE(base::isValidUtf8(nameToKey(name))) << name;
        EXPECT_EQ(nameFromKey(key), name) << key;
    }
    // Keys that only look encoded (written by hand) are the names they spell.
    for (const char* key : {"`bytes:!!", "`bytes:JGE=", "`bytes:abc", "`bytes:"}) EXPECT_EQ(nameFromKey(key), key);
}

TEST(JsonText, ArbitraryNamesGiveDistinctKeysThatRoundTrip) {
    std::mt19937 rng(777);
    std::set<std::string> names, keys;
    for (int n = 0; n < 3000; ++n) {
        std::string s(rng() % 12, '\0');
        // A third of the bytes come from the eight characters of "`bytes:$", so fragments of the
        // prefix turn up often.
        for (auto& ch : s) ch = static_cast<char>(rng() % 3 == 0 ? "`bytes:$"[rng() % 8] : rng() % 256);
        if (n % 5 == 0) s = std::string(kBytesKeyPrefix) + s;
        // Repeated names, such as the empty one, are skipped, so both sets count distinct names
        // only.
        if (!names.insert(s).second) continue;
        const std::string key = nameToKey(s);
        keys.insert(key);
        json parsed = json::parse(json{{key, 1}}.dump());
        EXPECT_EQ(nameFromKey(parsed.begin().key()), s);
    }
    // Equal sizes prove that no two names share a key; a collision would leave fewer keys than
    // names.
    EXPECT_EQ(keys.size(), names.size());
}
