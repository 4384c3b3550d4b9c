/*
 * Checks print_r on nested JSON, where objects show their keys and list entries are numbered from
 * 1.
 */
#include <gtest/gtest.h>
#include "vm/values/PrintR.h"

TEST(PrintR, NestedEntriesAreIndentedByABarAndATab) {
    nlohmann::json v = {{"a", 1}, {"b", {{"c", "text"}}}, {"l", {true, nullptr}}};
    EXPECT_EQ(vm::print_r(v, "state"),
              "state = {\n|\ta = 1\n|\tb = {\n|\t|\tc = \"text\"\n|\t}\n|\tl = {\n|\t|\t[1] = true\n|\t|\t[2] = null\n|\t}\n}\n");
}
