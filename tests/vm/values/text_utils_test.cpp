/*
 * Checks the text helpers for splitting, joining, prefixes, extensions and URL encoding, the entry
 * count of a variable store, and the Try/Catch pair. Most tests walk a table of inputs and
 * expected results, with Korean text among them to show that multi-byte characters survive. The
 * Try tests share one handler that collects messages, so both the returned message and the order
 * of failures can be compared.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "vm/TryCatch.h"
#include "vm/values/TextUtils.h"
#include "vm/values/VariableStore.h"

using vm::Value;
using Pieces = std::vector<std::string>;

TEST(TextUtils, Explode) {
    struct Case {
        std::string text, separator;
        Pieces pieces;
    };
    // A text equal to the separator comes back whole, yet ",," gives three empty pieces. In
    // "a::b::c" the first match is at byte 1 and the search goes on at byte 2, so the second colon
    // opens the next piece, ":b".
    const Case cases[] = {
        {"255,0,0", ",", {"255", "0", "0"}},
        {",", ",", {","}},
        {"x", ",", {"x"}},
        {"", ",", {""}},
        {"a,", ",", {"a", ""}},
        {",a", ",", {"", "a"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",,", ",", {"", "", ""}},
        {"ab", ",", {"ab"}},
        {"a.b.c", ".", {"a", "b", "c"}},    // no pattern characters
        {"a%b", "%", {"a", "b"}},
        {"가/나/다", "/", {"가", "나", "다"}},
        {"줄1\n줄2", "\n", {"줄1", "줄2"}},
        {"a b", " ", {"a", "b"}},
        {"a::b::c", "::", {"a", ":b", ":c"}},  // the search resumes one byte into the separator
    };
    for (const auto& c : cases) EXPECT_EQ(vm::explode(c.text, c.separator), c.pieces) << '"' << c.text << '"';
}

TEST(TextUtils, StartsWithAndEndsWith) {
    struct Case {
        const char* text;
        const char* part;
        bool starts, ends;
    };
    const Case cases[] = {
        {"abc", "ab", true, false},  {"abc", "bc", false, true}, {"abc", "", true, true},
        {"", "", true, true},        {"ab", "abc", false, false}, {"abc", "abc", true, true},
        {"", "a", false, false},     {"이미지.png", "이미지", true, false}, {"이미지.png", ".png", false, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(vm::startsWith(c.text, c.part), c.starts) << c.text << " / " << c.part;
        EXPECT_EQ(vm::endsWith(c.text, c.part), c.ends) << c.text << " / " << c.part;
    }
}

TEST(TextUtils, StripExtension) {
    // An extension counts only if ASCII letters or digits alone follow the last dot and something
    // precedes it. So "..a" becomes "." while ".hbc", "a." and "a.b_c" stay whole.
    const std::pair<const char*, const char*> cases[] = {
        {"hbx_x.hbc", "hbx_x"}, {"a.b.c", "a.b"},     {"scene/메인.hbx", "scene/메인"},
        {"x.PNG2", "x"},        {"a..b", "a."},       {"..a", "."},
        {".hbc", ".hbc"},       {"abc", "abc"},       {"", ""},
        {"a.", "a."},           {"a.b-c", "a.b-c"},   {"dir.v1/file", "dir.v1/file"},
        {"a.한", "a.한"},       {"a.b_c", "a.b_c"},   {"a.b c", "a.b c"},
    };
    for (const auto& [text, stripped] : cases) EXPECT_EQ(vm::StripExtension(text), stripped) << text;
}

TEST(TextUtils, Implode) {
    EXPECT_EQ(vm::implode({}, ","), "");
    EXPECT_EQ(vm::implode({Value(3.0)}, ","), "3");
    EXPECT_EQ(vm::implode({Value(1), Value("a"), Value(0.5), Value(1.0 / 3)}, ","), "1,a,0.5,0.33333333333333");
    EXPECT_EQ(vm::implode({Value("가"), Value("나")}, ", "), "가, 나");
    EXPECT_EQ(vm::implode({Value(""), Value("")}, "|"), "|");
    // Only texts and numbers can be joined; a boolean or no value fails the whole call, even after
    // a good entry.
    for (const Value& bad : {Value(true), Value()})
        EXPECT_THROW(vm::implode({Value("ok"), bad}, ","), vm::ScriptError) << bad.toText();
}

TEST(TextUtils, CountsEveryEntry) {
    vm::VariableStore s;
    // Neither a false value, a leading-underscore name nor a digit name keeps an entry out of the
    // count.
    s.set("a", 1);
    s.set("___a", false);
    s.set("3", "three");
    EXPECT_EQ(vm::Count(s), 3u);
}

TEST(TextUtils, Urlencode) {
    // A line feed is written as CR LF and an existing CR is kept, so "\r\n" yields two %0D. The
    // explicit length 2 keeps the zero byte, which would otherwise end the literal.
    const std::pair<std::string, std::string> cases[] = {
        {"x=1", "x%3D1"},
        {"\n", "%0D%0A"},
        {"\r\n", "%0D%0D%0A"},
        {"a b+c", "a+b%2Bc"},
        {"한", "%ED%95%9C"},
        {".-_~", "%2E%2D%5F%7E"},
        {"AZaz09", "AZaz09"},
        {"", ""},
        {std::string("\0\xFF", 2), "%00%FF"},
        {"50% off&more", "50%25+off%26more"},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(vm::urlencode(text), encoded) << text;
    EXPECT_EQ(vm::urlencode(std::nullopt), std::nullopt);
}

TEST(TryCatch, SuccessNeverCallsTheHandler) {
    int ran = 0, handled = 0;
    auto result = vm::Try([&] { ++ran; }, vm::Catch([&](const std::string&) { ++handled; }));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(handled, 0);
    EXPECT_EQ(result, std::nullopt);
}

TEST(TryCatch, FailureGoesToTheHandlerAndStopsThere) {
    std::vector<std::string> messages;
    auto handler = vm::Catch([&](const std::string& m) { messages.push_back(m); });
    bool after = false;
    auto r1 = vm::Try([&] {
        // Adding no value to a text throws, so the assignment after it must not run.
        vm::add(Value("x"), Value());
        after = true;
    }, handler);
    auto r2 = vm::Try([] { throw std::runtime_error("plain failure"); }, handler);
    auto r3 = vm::Try([&] {
        // The inner Try handles its own failure and returns, so the outer throw is still reached.
        // That gives the order "inner", then "outer".
        vm::Try([] { throw vm::ScriptError("inner"); }, handler);
        throw vm::ScriptError("outer");
    }, handler);
    EXPECT_FALSE(after);
    ASSERT_EQ(messages.size(), 4u);
    EXPECT_EQ(r1, messages[0]);
    EXPECT_EQ(r2, "plain failure");
    EXPECT_EQ(messages[2], "inner");
    EXPECT_EQ(r3, "outer");
}
