/*
 * Checks that interning keeps one stored string per distinct text, judged by address, and that an
 * equal text leads back to the same one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vm/module/Name.h"

using namespace vm;

// Each text is kept once, at an address that stays put however far the table grows.
TEST(NameTable, KeepsOneCopyOfEachTextAcrossGrowth) {
    NameTable table;
    std::vector<const std::string*> first;
    for (int i = 0; i < 5000; ++i) first.push_back(&table.intern("이름" + std::to_string(i)).str());
    ASSERT_EQ(table.size(), 5000u);
    for (int i = 0; i < 5000; ++i) {
        const Name again = table.intern("이름" + std::to_string(i));
        // Addresses are compared before contents: a table that moved its strings while growing to
        // 5000 entries would fail here.
        ASSERT_EQ(&again.str(), first[static_cast<size_t>(i)]) << i;
        EXPECT_EQ(again.str(), "이름" + std::to_string(i));
    }
    EXPECT_EQ(table.size(), 5000u);
}

TEST(NameTable, TextsThatDifferOnlyInLengthOrAByteAreSeparateNames) {
    NameTable table;
    // The explicit length of 3 keeps the byte after the NUL; without it both literals would shrink
    // to "a" and stop being distinct.
    const std::string_view texts[] = {"", "a", "ab", std::string_view("a\0b", 3), std::string_view("a\0c", 3), "ba"};
    std::vector<Name> names;
    for (std::string_view t : texts) names.push_back(table.intern(t));
    ASSERT_EQ(table.size(), std::size(texts));
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(std::string_view(names[i]), texts[i]) << i;
        EXPECT_EQ(&table.intern(texts[i]).str(), &names[i].str()) << i;
        for (size_t j = 0; j < i; ++j) EXPECT_FALSE(names[i] == names[j]) << i << " " << j;
    }
}
