#include "draw/RollLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvani {
namespace {

TEST(RollLayoutTest, EntriesFillRowsOfTheTiersColumns) {
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        int32_t columns;
        std::string expected;
    };
    const Case cases[] = {
        {"5 in 2 columns", {"A", "B", "C", "D", "E"}, 2, "A    B\r\nC    D\r\nE"},
        {"4 in 2 columns", {"A", "B", "C", "D"}, 2, "A    B\r\nC    D\r\n"},
        {"3 in 1 column", {"A", "B", "C"}, 1, "A\r\nB\r\nC\r\n"},
        {"3 in 5 columns", {"A", "B", "C"}, 5, "A    B    C"},
        {"columns 0 is one column", {"A", "B"}, 0, "A\r\nB\r\n"},
        {"negative columns is one column", {"A", "B"}, -7, "A\r\nB\r\n"},
        {"one entry in 3 columns", {"13800000000"}, 3, "13800000000"},
        {"no entries", {}, 2, ""},
        {"no entries, columns 0", {}, 0, ""},
    };
    for (const Case& c : cases) {
        RollLayout layout(c.columns);
        for (const std::string& entry : c.entries) layout.Append(entry);
        EXPECT_EQ(layout.Text(), c.expected) << c.what;
    }
}

TEST(RollLayoutTest, TextBuiltOneByOneNeverEndsInBlanks) {
    RollLayout layout(3);
    layout.Append("A");
    EXPECT_EQ(layout.Text(), "A");
    layout.Append("B");
    EXPECT_EQ(layout.Text(), "A    B");
    layout.Append("C");
    EXPECT_EQ(layout.Text(), "A    B    C\r\n");
    layout.Append("D");
    EXPECT_EQ(layout.Take(), "A    B    C\r\nD");
}

}  // namespace
}  // namespace korvani
