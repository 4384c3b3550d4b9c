// links.json: values checked before any module is written, references filled once, and every
// ${links.NAME} of a module replaced or named as a mistake with its line.
#include "pack/LinkSettings.h"

#include <gtest/gtest.h>

namespace {

// A refusal is reported with the parser's own message, and the caller goes on with no links at
// all.
pack::Links parsed(const std::string& json) {
    auto r = pack::parseLinks(json, "links.json");
    if (auto* error = std::get_if<std::string>(&r)) {
        ADD_FAILURE() << *error;
        return {};
    }
    return std::get<pack::Links>(r);
}

// The reference inside store is filled while the JSON is parsed, so the value is already whole
// before any module is touched.
TEST(LinkSettings, ValuesMayNameAnotherPlainValue) {
    auto links = parsed(R"({"package": "org.example.game", "store": "https://example.org/d?id=${links.package}"})");
    EXPECT_EQ(links.at("store"), "https://example.org/d?id=org.example.game");
    EXPECT_EQ(links.at("package"), "org.example.game");
}

// With |url the characters ':', '/', '?' and '=' become %3A, %2F, %3F and %3D, so one address can
// sit inside the query of another. Dots need no encoding, which is why the package id comes out
// unchanged.
TEST(LinkSettings, AValueGoesIntoAQueryFormEncoded) {
    auto links = parsed(R"({"package": "org.example.game", "store": "https://example.org/d?id=${links.package}"})");
    auto filled = pack::fillLinks("call 브라우저(주소=\"https://s.org/share?u=${links.store|url}&p=${links.package|url}\")",
                                  links, "m.hbx");
    // Index 0 holds the filled text and index 1 the mistake. The message after the assertion is
    // evaluated only on failure, so std::get<1> is not reached when the text was filled.
    ASSERT_EQ(filled.index(), 0u) << std::get<1>(filled);
    EXPECT_EQ(std::get<0>(filled),
              "call 브라우저(주소=\"https://s.org/share?u=https%3A%2F%2Fexample.org%2Fd%3Fid%3Dorg.example.game"
              "&p=org.example.game\")");
    // The |url ending is not part of the name, so the mistake names just "nothing".
    auto unknown = pack::fillLinks("${links.nothing|url}", links, "m.hbx");
    ASSERT_EQ(unknown.index(), 1u);
    EXPECT_EQ(std::get<1>(unknown), "m.hbx:1: no link \"nothing\" in links.json");
}

// Values land inside quoted script text, where a quote would end that text early and let the rest
// be read as script, as the row with 게임종료 would. A reference may only name a value that holds no
// reference itself, so the two links that name each other get the same refusal as a missing name.
TEST(LinkSettings, UnsafeOrUnknownValuesAreRefused) {
    const std::string unsafe = "links.json: \"a\" holds a blank, a quote, a backslash or a control character";
    const std::string notHttps = "links.json: \"a\" is not an https:// address";
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"[1]", "links.json: not a JSON object"},
        {"{\"a\": 3}", "links.json: \"a\" is not a text"},
        {"{\"a b\": \"https://x.org\"}", "links.json: \"a b\" is no link name (letters, digits and '_')"},
        {"{\"a\": \"http://x.org\"}", notHttps},
        {"{\"a\": \"javascript:alert(1)\"}", notHttps},
        {"{\"a\": \"https://\"}", notHttps},
        {"{\"a\": \"https://x.org/\\\") call 게임종료(\\\"\"}", unsafe},
        {"{\"a\": \"https://x.org/a\\\\b\"}", unsafe},
        {"{\"a\": \"https://x.org/a b\"}", unsafe},
        {"{\"a\": \"https://x.org/a\\nb\"}", unsafe},
        {"{\"package\": \"org.ex/ample\"}", "links.json: \"package\" is an app package id: letters, digits, '.' and '_'"},
        {"{\"a\": \"https://x.org/${links.b}\"}", "links.json: \"a\" names \"b\", which is no plain link"},
        {"{\"a\": \"https://x.org/${links.b}\", \"b\": \"https://y.org/${links.a}\"}",
         "links.json: \"a\" names \"b\", which is no plain link"},
    };
    for (const auto& [json, want] : cases) {
        auto r = pack::parseLinks(json, "links.json");
        ASSERT_TRUE(std::holds_alternative<std::string>(r)) << json;
        EXPECT_EQ(std::get<std::string>(r), want) << json;
    }
}

TEST(LinkSettings, ModulesGetTheirAddressesOrAMistakeByLine) {
    const pack::Links links = {{"store", "https://example.org/s"}, {"blog", "https://example.org/b"}};
    auto filled = pack::fillLinks("a\n  call 브라우저(주소=\"${links.store}\") ${links.blog}${links.blog}\n", links, "m.hbx");
    ASSERT_EQ(filled.index(), 0u) << std::get<1>(filled);
    EXPECT_EQ(std::get<0>(filled),
              "a\n  call 브라우저(주소=\"https://example.org/s\") https://example.org/bhttps://example.org/b\n");
    // Only the exact opening "${links." starts a reference, so both look-alikes are copied as they
    // stand.
    auto plain = pack::fillLinks("no addresses ${other} $links.x", links, "m.hbx");
    EXPECT_EQ(std::get<0>(plain), "no addresses ${other} $links.x");
    auto unknown = pack::fillLinks("a\nb\n  x=\"${links.nothing}\"\n", links, "m.hbx");
    ASSERT_EQ(unknown.index(), 1u);
    EXPECT_EQ(std::get<1>(unknown), "m.hbx:3: no link \"nothing\" in links.json");
    // A reference without its closing brace is a mistake with an empty name, not text to copy
    // through.
    auto open = pack::fillLinks("x ${links.store", links, "m.hbx");
    ASSERT_EQ(open.index(), 1u);
    EXPECT_EQ(std::get<1>(open), "m.hbx:1: no link \"\" in links.json");
}

}  // namespace
