/*
 * Covers the path from drawn entries to their place on the screen. RollLayout joins entries into
 * rows of text and SplitRollRows takes that text apart again. ColumnWidthsFor and LegibleColumns
 * work on measured entry widths, and FitRollBlock picks the text size, rows a page and pages for
 * an area. FitAroundRect and PlacesBesidePicture do the same work when a picture takes part of the
 * area. Widths and heights are measured once at a set size and scaled from there, so the expected
 * numbers can be worked out by hand.
 */
#include "draw/RollLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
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
    // Entries in a row are four blanks apart. A row gets its CR LF when it is full, so four
    // entries in two columns end in one and five do not. A column count below 1 works as 1.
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

// The blanks are written in front of the next entry, not behind the last, so the text can be shown
// after each Append. The line end is different: it comes at once with the third entry that fills
// the row.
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

TEST(SplitRollRowsTest, GivesBackTheRowsAndEntriesThatWereLaidOut) {
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        int32_t columns;
        std::vector<std::vector<std::string>> rows;
    };
    // Four blanks divide entries, so an entry with one or two inside stays whole. An empty middle
    // entry leaves eight blanks in a row, which have to be read as two dividers with nothing
    // between them. A final CR LF adds no empty row.
    const Case cases[] = {
        {"5 in 2 columns", {"A", "B", "C", "D", "E"}, 2, {{"A", "B"}, {"C", "D"}, {"E"}}},
        {"4 in 2 columns, final CR LF", {"A", "B", "C", "D"}, 2, {{"A", "B"}, {"C", "D"}}},
        {"one column",
         {"13800000000", "XC1210 石丽 市场营销部"},
         1,
         {{"13800000000"}, {"XC1210 石丽 市场营销部"}}},
        {"single blanks stay inside an entry", {"王 小 明", "李  四"}, 3, {{"王 小 明", "李  四"}}},
        {"an empty entry keeps its place", {"A", "", "C"}, 3, {{"A", "", "C"}}},
        {"nothing", {}, 3, {}},
    };
    for (const Case& c : cases) {
        RollLayout layout(c.columns);
        for (const std::string& entry : c.entries) layout.Append(entry);
        const auto rows = SplitRollRows(layout.Text());
        std::vector<std::vector<std::string>> got;
        // Copied into strings so that the rows can be compared with the expected ones.
        for (const auto& row : rows) got.emplace_back(row.begin(), row.end());
        EXPECT_EQ(got, c.rows) << c.what;
    }
}

TEST(LegibleFloorTest, IsTwoAndAHalfPercentOfTheWindowHeightRoundedUp) {
    // 760 x 0.025 is exactly 19, while 801 x 0.025 is 20.025 and goes up to 21. Heights of zero or
    // less still give 1, so the floor is a usable text size.
    const std::pair<int32_t, int32_t> cases[] = {{760, 19}, {1080, 27}, {2160, 54}, {600, 15},
                                                 {801, 21}, {0, 1},     {-5, 1}};
    for (const auto& [height, floor] : cases) EXPECT_EQ(LegibleFloorPixels(height), floor) << height;
}

// A request measured at a set size of 40 pixels: rows 50 pixels high, columns 10 pixels apart.
RollBlockRequest Request(std::vector<double> widths, int32_t rows, double areaWidth, double areaHeight,
                         int32_t floor = 20) {
    // Sizes scale with pixels / 40: at 20 pixels a row is 25 high and the gap 5 wide. The mark's
    // height does not scale, and it is taken from the area only when the block needs pages.
    RollBlockRequest request;
    request.columnWidths = std::move(widths);
    request.rows = rows;
    request.setPixels = 40;
    request.lineHeight = 50;
    request.gapWidth = 10;
    request.areaWidth = areaWidth;
    request.areaHeight = areaHeight;
    request.floorPixels = floor;
    request.markHeight = 12;
    return request;
}

TEST(FitRollBlockTest, ChoosesTheSizeAndPagesThatFitTheArea) {
    struct Case {
        const char* what;
        RollBlockRequest request;
        int32_t pixels;
        int32_t rowsPerPage;
        int32_t pages;
    };
    // The widest and the highest size are worked out and the smaller one is used. Two columns of
    // 400 take 810 with the gap, so 405 gives 20 pixels. Thirty rows in 250 fall below the floor
    // of 20, so they page there: (250 - 12) / 25 gives 9 rows and 4 pages. A width of 300 for 1000
    // allows just 12 pixels, under the floor; rows are then 15 high and (250 - 12) / 15 gives 15.
    const Case cases[] = {
        {"fits at the set size", Request({300}, 1, 1000, 500), 40, 1, 1},
        {"never grows past the set size", Request({10}, 1, 5000, 5000), 40, 1, 1},
        {"too wide: shrinks to the width", Request({400, 400}, 1, 405, 500), 20, 1, 1},
        {"too many rows: shrinks to the height", Request({100}, 10, 1000, 250), 20, 10, 1},
        {"below the floor: pages at the floor", Request({100}, 30, 1000, 250), 20, 9, 4},
        {"width below the floor: no larger than the width allows", Request({1000}, 30, 300, 250), 12, 15, 2},
        {"one row taller than the area shrinks to fit it", Request({100}, 1, 1000, 30), 24, 1, 1},
        {"no rows", Request({}, 0, 1000, 500), 40, 0, 1},
        {"no room at all stays one pixel", Request({100}, 3, 0, 0), 1, 3, 1},
        // Ten rows of five long entries: a tall narrow place beside a picture binds the width, a
        // short full-width band below it pages at the floor, larger.
        {"beside a picture: narrow and tall", Request(std::vector<double>(5, 500), 10, 1250, 480), 19, 10, 1},
        {"below a picture: wide and short", Request(std::vector<double>(5, 500), 10, 1880, 240), 20, 9, 2},
        {"below a picture with room for every row", Request(std::vector<double>(5, 500), 10, 1880, 400), 29,
         10, 1},
    };
    for (const Case& c : cases) {
        const RollBlockFit fit = FitRollBlock(c.request);
        EXPECT_EQ(fit.pixels, c.pixels) << c.what;
        EXPECT_EQ(fit.rowsPerPage, c.rowsPerPage) << c.what;
        EXPECT_EQ(fit.pages, c.pages) << c.what;
    }
}

TEST(FitRollBlockTest, AFittedBlockLiesInsideItsAreaAndItsColumnsFollowOneAnother) {
    // Row counts, column counts, entry widths and areas are combined so that blocks limited by
    // width, limited by height and divided into pages all occur, with a floor of 15.
    for (const int32_t rows : {1, 5, 30, 450}) {
        for (const size_t columns : {size_t{1}, size_t{3}, size_t{10}}) {
            for (const double entryWidth : {60.0, 900.0}) {
                for (const auto& [areaWidth, areaHeight] :
                     {std::pair{800.0, 250.0}, std::pair{1920.0, 550.0}}) {
                    RollBlockRequest request =
                        Request(std::vector<double>(columns, entryWidth), rows, areaWidth, areaHeight, 15);
                    // Makes the first column wider than the others, so that a fit assuming equal
                    // columns would put the second one in the wrong place.
                    request.columnWidths[0] += 30;  // columns of their own widths
                    const RollBlockFit fit = FitRollBlock(request);
                    const std::string what = std::to_string(rows) + " rows, " + std::to_string(columns) +
                                             " columns of " + std::to_string(entryWidth);
                    EXPECT_LE(fit.blockWidth, areaWidth + 1e-9) << what;
                    EXPECT_LE(fit.blockHeight, areaHeight + 1e-9) << what;
                    EXPECT_LE(fit.pixels, 40) << what;
                    EXPECT_GE(fit.pixels, 1) << what;
                    // Rounds up, so a last page that is partly filled counts. There is at least
                    // one row in each combination, which keeps the divisor above zero.
                    EXPECT_EQ(fit.pages, (rows + fit.rowsPerPage - 1) / fit.rowsPerPage) << what;
                    // A paging block keeps the floor size, or the smaller one its width allows.
                    const double setWidth =
                        std::accumulate(request.columnWidths.begin(), request.columnWidths.end(), 0.0) +
                        10.0 * static_cast<double>(columns - 1);
                    // The size the width alone would allow, rounded down. One column of 930 in an
                    // area of 800 gives 40 x 800 / 930 = 34.4, so 34.
                    const int32_t byWidth =
                        std::min(40, static_cast<int32_t>(std::floor(40 * areaWidth / setWidth)));
                    if (fit.pages > 1) {
                        EXPECT_EQ(fit.pixels, std::min(byWidth, 15)) << what;
                    } else {
                        EXPECT_EQ(fit.rowsPerPage, rows) << what;
                    }
                    ASSERT_EQ(fit.columnLefts.size(), columns) << what;
                    EXPECT_DOUBLE_EQ(fit.columnLefts[0], 0.0) << what;
                    for (size_t c = 1; c < columns; ++c) {
                        // The gap shrinks with the text, hence the scale. The tolerance takes up
                        // floating-point rounding.
                        EXPECT_NEAR(fit.columnLefts[c],
                                    fit.columnLefts[c - 1] + fit.columnWidths[c - 1] + 10 * fit.scale, 1e-9)
                            << what;
                    }
                    EXPECT_NEAR(fit.blockWidth, fit.columnLefts.back() + fit.columnWidths.back(), 1e-9)
                        << what;
                }
            }
        }
    }
}

TEST(ColumnWidthsForTest, TakesTheWidestEntryOfEachColumn) {
    // Entry i goes to column i modulo the column count. In three columns the rows are 10 50 30, 20
    // 40 5 and 60, so the widest are 60, 50 and 30.
    const std::vector<double> entries{10, 50, 30, 20, 40, 5, 60};
    EXPECT_EQ(ColumnWidthsFor(entries, 3), (std::vector<double>{60, 50, 30}));
    EXPECT_EQ(ColumnWidthsFor(entries, 2), (std::vector<double>{60, 50}));
    EXPECT_EQ(ColumnWidthsFor(entries, 1), (std::vector<double>{60}));
    // A count of 0 is taken as one column, as in RollLayout.
    EXPECT_EQ(ColumnWidthsFor(entries, 0), (std::vector<double>{60}));
    // More columns than entries: one column per entry.
    EXPECT_EQ(ColumnWidthsFor({10, 20}, 5), (std::vector<double>{10, 20}));
    EXPECT_TRUE(ColumnWidthsFor({}, 4).empty());
}

TEST(LegibleColumnsTest, GivesTheMostColumnsWhoseRowsStandAtTheFloor) {
    struct Case {
        const char* what;
        std::vector<double> entries;  // widths at 40 pixels
        int32_t setColumns;
        double areaWidth;
        int32_t floor;
        int32_t columns;
    };
    // Columns 10 pixels apart at the set size of 40.
    const std::vector<double> ten(10, 400.0);
    // n columns of 400 take 410n - 10 at the set size. At a floor of 20, an area of 1900 holds
    // what measures 3800 at 40: nine columns take 3680, ten take 4090. At 30 it holds 2533, enough
    // for six. Fewer columns also regroup the entries: with one of 900, four columns take 1230 and
    // five 1340, so 1300 allows four.
    const Case cases[] = {
        {"the set count already stands at the floor", ten, 10, 4090, 40, 10},
        {"ten of 400 in 1900: at 20 pixels the rows hold nine", ten, 10, 1900, 20, 9},
        {"a larger floor needs fewer", ten, 10, 1900, 30, 6},
        {"one column is the least", ten, 10, 600, 40, 1},
        {"not even one column stands: the set count", ten, 10, 300, 40, 10},
        {"a wide entry in the first column", {900, 100, 100, 100, 100, 100}, 6, 1300, 40, 4},
        {"no entries keep the set count", {}, 5, 100, 20, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LegibleColumns(c.entries, c.setColumns, 10, 40, c.areaWidth, c.floor), c.columns) << c.what;
    }
}

TEST(FitAroundRectTest, LeavesOutTheCellsMeetingThePictureAndFlowsTheRestIntoPages) {
    struct Case {
        const char* what;
        int32_t entries;
        double align;
        RollArea kept;
        int32_t smallest;
        bool fits;
        int32_t pixels, rowsPerPage, pages, cellsPerPage;
    };
    // Three columns of 100 at 40 pixels, 10 apart, rows 50 high, in 1000 x 500; a picture at the
    // top right of the middle: the first three rows lose their two right cells.
    const RollArea picture{500, 0, 300, 120};
    // Centred at 40 pixels the block starts at 340 and its right two columns meet the picture, in
    // the rows starting at 0, 50 and 100. Nine rows then hold 27 - 6 = 21 cells, enough for 20
    // entries. At 20 pixels rows are 25 high, five of them meet the picture, and 19 rows hold 57 -
    // 10 = 47, so 100 entries take 3 pages. Aligned left, the block ends at 320, before the
    // picture.
    const Case cases[] = {
        {"room for all at the set size", 20, 0.5, picture, 1, true, 40, 9, 1, 21},
        {"too many: pages at the floor", 100, 0.5, picture, 1, true, 20, 19, 3, 47},
        {"too many for the smallest size allowed", 100, 0.5, picture, 25, false, 0, 0, 0, 0},
        {"a picture out of the way leaves no hole", 20, 0.5, {0, 600, 10, 10}, 1, true, 40, 7, 1, 21},
        {"a block at the left passes beside the picture", 20, 0.0, picture, 1, true, 40, 7, 1, 21},
    };
    for (const Case& c : cases) {
        // The request's own row count is 0 here, because the rows needed follow from the number of
        // entries and the cells that stay free.
        const std::optional<RollHoleFit> hole =
            FitAroundRect(Request({100, 100, 100}, 0, 1000, 500), c.entries, c.align, c.kept, c.smallest);
        ASSERT_EQ(hole.has_value(), c.fits) << c.what;
        // Without a fit there is nothing to compare; the zeros in that case are placeholders.
        if (!hole) continue;
        EXPECT_EQ(hole->fit.pixels, c.pixels) << c.what;
        EXPECT_EQ(hole->fit.rowsPerPage, c.rowsPerPage) << c.what;
        EXPECT_EQ(hole->fit.pages, c.pages) << c.what;
        EXPECT_EQ(hole->cellsPerPage, c.cellsPerPage) << c.what;
        // Cells are stored row by row, three to a row, and the free ones have to add up to
        // cellsPerPage.
        ASSERT_EQ(hole->free.size(), static_cast<size_t>(hole->fit.rowsPerPage) * 3) << c.what;
        EXPECT_EQ(std::count(hole->free.begin(), hole->free.end(), true), c.cellsPerPage) << c.what;
        EXPECT_LE(hole->fit.blockHeight, 500) << c.what;
        // No free cell meets the picture; every cell that does is left out.
        for (size_t i = 0; i < hole->free.size(); ++i) {
            // Cell i is in row i / 3 and column i % 3. Column positions count from the block's
            // left edge, so hole->left is added to compare them with the picture.
            const double top = static_cast<double>(i / 3) * hole->fit.lineHeight;
            const double left = hole->left + hole->fit.columnLefts[i % 3];
            // The comparisons are strict, so a cell that just touches the picture's edge stays
            // free.
            const bool meets = top < c.kept.top + c.kept.height && c.kept.top < top + hole->fit.lineHeight &&
                               left < c.kept.left + c.kept.width &&
                               c.kept.left < left + hole->fit.columnWidths[i % 3];
            EXPECT_EQ(hole->free[i], !meets) << c.what << ": cell " << i;
        }
    }
}

TEST(PlacesBesidePictureTest, OffersTheWiderSideThenTheFullWidthBandBelow) {
    struct Case {
        const char* what;
        RollArea picture;
        RollArea side;
        RollArea below;
    };
    // The free area of a 1920 x 1080 stage from the winner line down to the chooser row.
    const RollArea area{19, 483, 1882, 484};
    // The area runs from 19 to 1901 across and from 483 to 967 down, with a gap of 10. For the
    // picture at 1290 the left side is 1290 - 10 - 19 = 1261 wide and the right one 241, so the
    // left is chosen. The band starts at 386 + 341 + 10 = 737 and is 230 high. When nothing is
    // left, a width or height becomes 0, not negative.
    const Case cases[] = {
        {"picture on the right, reaching below the line's top",
         {1290, 386, 360, 341},
         {19, 483, 1261, 484},
         {19, 737, 1882, 230}},
        {"picture on the left", {100, 500, 300, 200}, {410, 483, 1491, 484}, {19, 710, 1882, 257}},
        {"sides as wide: the left one", {910, 483, 100, 100}, {19, 483, 881, 484}, {19, 593, 1882, 374}},
        {"picture above the line's top: the band starts at the line",
         {1290, 100, 360, 200},
         {19, 483, 1261, 484},
         {19, 483, 1882, 484}},
        {"picture down to the chooser: no band",
         {1290, 483, 360, 600},
         {19, 483, 1261, 484},
         {19, 1093, 1882, 0}},
        {"picture wider than the area: no side",
         {0, 483, 1920, 100},
         {19, 483, 0, 484},
         {19, 593, 1882, 374}},
    };
    // Exact comparison is enough here, as the positions and sizes are all whole numbers.
    const auto same = [](const RollArea& a, const RollArea& b) {
        return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
    };
    const auto show = [](const RollArea& a) {
        return std::to_string(a.left) + "," + std::to_string(a.top) + " " + std::to_string(a.width) + "x" +
               std::to_string(a.height);
    };
    for (const Case& c : cases) {
        const std::vector<RollArea> places = PlacesBesidePicture(area, c.picture, 10);
        // Two places are expected even when one has no room: callers go by position, the side
        // first and the band second.
        ASSERT_EQ(places.size(), 2u) << c.what;
        EXPECT_TRUE(same(places[0], c.side)) << c.what << ": side " << show(places[0]);
        EXPECT_TRUE(same(places[1], c.below)) << c.what << ": below " << show(places[1]);
        // No place reaches into the picture and kept gap.
        const RollArea kept{c.picture.left - 10, c.picture.top - 10, c.picture.width + 20,
                            c.picture.height + 20};
        for (const RollArea& place : places) {
            // An empty place covers nothing, so where it lies does not matter.
            if (place.width <= 0 || place.height <= 0) continue;
            // Two rectangles are apart when one ends before the other begins in at least one
            // direction; sharing an edge is allowed.
            const bool apart = place.left + place.width <= kept.left ||
                               kept.left + kept.width <= place.left || place.top + place.height <= kept.top ||
                               kept.top + kept.height <= place.top;
            EXPECT_TRUE(apart) << c.what << ": " << show(place);
        }
    }
}

}  // namespace
}  // namespace korvani
