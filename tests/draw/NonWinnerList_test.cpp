/*
 * Checks the list made from the entries left in a pool: its text with CR LF after each entry,
 * access by position, and a search that goes round from the end to the start.
 */
#include "draw/NonWinnerList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/ParticipantPool.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// The pool ends with this function, so the returned list must not depend on it. SIZE_MAX stands
// for removing nothing.
NonWinnerList ListOf(const std::vector<std::string>& entries, size_t removeAt = SIZE_MAX) {
    ParticipantPool pool;
    for (const std::string& entry : entries) pool.Append(entry);
    if (removeAt != SIZE_MAX) pool.RemoveAt(removeAt);
    return NonWinnerList(pool);
}

TEST(NonWinnerListTest, HoldsThePoolInOrderEachEntryEndedByCrLf) {
    const NonWinnerList list = ListOf({"P1", Gbk("张三"), "P3", "\xFF\xFE"}, 0);
    EXPECT_EQ(list.Text(), Gbk("张三") + "\r\nP3\r\n\xFF\xFE\r\n");
    ASSERT_EQ(list.Count(), 3u);
    EXPECT_EQ(list.EntryAt(0), Gbk("张三"));
    EXPECT_EQ(list.EntryAt(2), "\xFF\xFE");
    EXPECT_EQ(list.EntryAt(3), "");
}

TEST(NonWinnerListTest, AnEmptyPoolGivesAnEmptyList) {
    const NonWinnerList list = ListOf({"only"}, 0);
    EXPECT_EQ(list.Count(), 0u);
    EXPECT_EQ(list.Text(), "");
    EXPECT_EQ(list.Find("only", 0), 0u);
}

TEST(NonWinnerListTest, FindsTheNextEntryWrapsAroundAndRespectsCharacters) {
    // "丁" is 0xB6 0xA1 in GBK: in "丁丁" the bytes 0xA1 0xB6 straddle two characters and must not
    // count as a match.
    const std::string dingDing = Gbk("丁丁");
    const std::string spanning = "\xA1\xB6";
    const NonWinnerList list = ListOf({"apple", "banana", "cherry", dingDing, "bandana", "x"});
    struct Case {
        std::string needle;
        size_t from;
        size_t expected;
    };
    // The result 6 is the number of entries and means that nothing was found. From 5, "an" is not
    // in "x", so the search goes round to "banana" at 1. A start past the end, such as 99, still
    // searches the list.
    const std::vector<Case> cases = {
        {"an", 0, 1},
        {"an", 2, 4},
        {"an", 5, 1},
        {"apple", 1, 0},
        {"zzz", 0, 6},
        {"", 0, 6},
        {spanning, 0, 6},
        {Gbk("丁"), 0, 3},
        {"x", 99, 5},
        // A needle never matches across the line end between two entries.
        {"e\r\nb", 0, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.Find(c.needle, c.from), c.expected) << c.needle << " from " << c.from;
}

}  // namespace
}  // namespace korvani
