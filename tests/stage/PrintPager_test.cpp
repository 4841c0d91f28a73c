#include "stage/PrintPager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvani {
namespace {

TEST(PrintPagerTest, LinesStepDownAndBreakBeforeTheBottomMargin) {
    // Page 1000 high, margin 100, font 48: lines at 100, 150, ..., the last one whose bottom stays
    // within 900 is at 850 (850 + 48 = 898); the next would reach 948 and goes to a new page.
    PrintPager pager(1000, 100, 48);
    std::vector<PrintPager::Place> places;
    for (int i = 0; i < 17; ++i) places.push_back(pager.Next());
    EXPECT_EQ(places[0].page, 0);
    EXPECT_EQ(places[0].top, 100);
    EXPECT_EQ(places[1].top, 150);
    EXPECT_EQ(places[15].page, 0);
    EXPECT_EQ(places[15].top, 850);
    EXPECT_EQ(places[16].page, 1);
    EXPECT_EQ(places[16].top, 100);
    EXPECT_EQ(pager.Pages(), 2);
}

TEST(PrintPagerTest, TheFirstLineOfAPageNeverBreaks) {
    // A font taller than the page: each line still prints, one per page.
    PrintPager pager(300, 100, 500);
    EXPECT_EQ(pager.Next().page, 0);
    EXPECT_EQ(pager.Next().page, 1);
    const PrintPager::Place third = pager.Next();
    EXPECT_EQ(third.page, 2);
    EXPECT_EQ(third.top, 100);
}

TEST(SplitPrintLinesTest, EndsLinesAtCrLfLoneCrAndLoneLf) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\rb", {"a", "", "b"}},
        {"\xB6\xA1\r\n\xFF", {"\xB6\xA1", "\xFF"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> got;
        for (std::string_view line : SplitPrintLines(c.text)) got.emplace_back(line);
        EXPECT_EQ(got, c.lines) << c.text;
    }
}

}  // namespace
}  // namespace korvani
