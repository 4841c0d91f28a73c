/*
 * Checks how the text of a results log becomes rows, how the rows get their times from the audit
 * record, and how they are divided among sheets. ParseResultsLog gives one row a line, as a
 * winner, a forfeit or another line, and links a forfeit to the winner it names. AssignWinnerTimes
 * then fills in the times on those same rows. SplitIntoSheets works with row counts alone and
 * gives ranges whose end is not included.
 */
#include "draw/ResultsLogRows.h"

#include <gtest/gtest.h>

#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// Builds a log from UTF-8 literals: each line is turned into GBK and ended with CR LF, the last
// one as well.
std::string Log(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) text += Gbk(line) + "\r\n";
    return text;
}

TEST(ResultsLogRowsTest, WinnersForfeitsAndOtherLines) {
    const std::vector<ResultRow> rows = ParseResultsLog(Log({
        "1001 张三  ------  一等奖",
        "1002 李四  ------  一等奖",
        "（1001 张三---放弃领奖）",
        "A  ------  B  ------  二等奖",
        "（没有这个人---放弃领奖）",
        "随手写的一行",
    }));
    // Stops here on a wrong count, since the indexes below would reach past the end.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].kind, ResultRow::Kind::Winner);
    EXPECT_EQ(rows[0].ordinal, 1u);
    EXPECT_EQ(rows[0].entry, Gbk("1001 张三"));
    EXPECT_EQ(rows[0].tier, Gbk("一等奖"));
    // The forfeit stands two lines below the winner it names, so parsing has to go back and mark
    // an earlier row.
    EXPECT_TRUE(rows[0].forfeited);
    EXPECT_FALSE(rows[1].forfeited);
    EXPECT_EQ(rows[2].kind, ResultRow::Kind::Forfeit);
    EXPECT_EQ(rows[2].entry, Gbk("1001 张三"));
    // A forfeit that names a winner carries that winner's tier; one that names nobody has none.
    EXPECT_EQ(rows[2].tier, Gbk("一等奖"));
    // The tier's name never holds the mark, so the split is at the last one.
    EXPECT_EQ(rows[3].ordinal, 3u);
    EXPECT_EQ(rows[3].entry, Gbk("A  ------  B"));
    EXPECT_EQ(rows[3].tier, Gbk("二等奖"));
    EXPECT_EQ(rows[4].kind, ResultRow::Kind::Forfeit);
    EXPECT_EQ(rows[4].tier, "");
    EXPECT_EQ(rows[5].kind, ResultRow::Kind::Other);
    // A line of neither form is kept whole as the entry.
    EXPECT_EQ(rows[5].entry, Gbk("随手写的一行"));
}

TEST(ResultsLogRowsTest, AnEmptyForfeitAndBareLineFeeds) {
    // The first line is a forfeit with nothing before the mark, which still counts as one. The
    // line feed at the end does not open a third row.
    const std::vector<ResultRow> rows = ParseResultsLog(Gbk("（---放弃领奖）") + "\nX  ------  T\n");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].kind, ResultRow::Kind::Forfeit);
    EXPECT_EQ(rows[0].entry, "");
    EXPECT_EQ(rows[1].entry, "X");
    EXPECT_EQ(rows[1].tier, "T");
    EXPECT_TRUE(ParseResultsLog("").empty());
}

TEST(ResultsLogRowsTest, TimesComeFromTheRecordsLastWinnersWhereTheTextsAgree) {
    std::vector<ResultRow> rows =
        ParseResultsLog(Log({"B  ------  一等奖", "C  ------  一等奖", "D  ------  二等奖"}));
    // An earlier run drew A; the record then lists B, C and a winner the log does not know.
    const std::vector<TimedWinner> audited = {
        {"A", "2026-12-16 10:00:00"},
        {"B", "2026-12-16 14:00:00"},
        {"C", "2026-12-16 14:00:00"},
        {"X", "2026-12-16 14:05:00"},
    };
    // Three rows against four recorded winners: the last three, B, C and X, stand beside B, C and
    // D. The first two agree and get their times; D does not match X and stays without one.
    AssignWinnerTimes(rows, audited);
    EXPECT_EQ(rows[0].time, "2026-12-16 14:00:00");
    EXPECT_EQ(rows[1].time, "2026-12-16 14:00:00");
    EXPECT_EQ(rows[2].time, "");
    std::vector<ResultRow> unrecorded = ParseResultsLog(Log({"B  ------  一等奖"}));
    // With nothing recorded the rows keep an empty time.
    AssignWinnerTimes(unrecorded, {});
    EXPECT_EQ(unrecorded[0].time, "");
}

struct SplitCase {
    size_t rows;
    size_t perSheet;
    std::vector<ResultsSheet> sheets;
};

TEST(ResultsLogRowsTest, RowsPastASheetGoOnToNumberedSheets) {
    // Ten rows at three a sheet give 0-3, 3-6, 6-9 and 9-10. No rows still give one empty sheet, a
    // sheet size of 0 works as 1, and an exactly full sheet opens no second one. Numbered names
    // begin with 2, as the first sheet has a name of its own.
    const SplitCase cases[] = {
        {0, 3, {{"中奖结果", 0, 0}}},
        {3, 3, {{"中奖结果", 0, 3}}},
        {4, 3, {{"中奖结果", 0, 3}, {"结果2", 3, 4}}},
        {10, 3, {{"中奖结果", 0, 3}, {"结果2", 3, 6}, {"结果3", 6, 9}, {"结果4", 9, 10}}},
        {2, 0, {{"中奖结果", 0, 1}, {"结果2", 1, 2}}},
        {kSheetDataRows + 1,
         kSheetDataRows,
         {{"中奖结果", 0, kSheetDataRows}, {"结果2", kSheetDataRows, kSheetDataRows + 1}}},
    };
    for (const SplitCase& c : cases) {
        const std::vector<ResultsSheet> sheets = SplitIntoSheets(c.rows, c.perSheet);
        ASSERT_EQ(sheets.size(), c.sheets.size()) << c.rows << "/" << c.perSheet;
        for (size_t i = 0; i < sheets.size(); ++i) {
            EXPECT_EQ(sheets[i].name, c.sheets[i].name) << c.rows << "/" << c.perSheet;
            EXPECT_EQ(sheets[i].begin, c.sheets[i].begin) << c.rows << "/" << c.perSheet << " #" << i;
            EXPECT_EQ(sheets[i].end, c.sheets[i].end) << c.rows << "/" << c.perSheet << " #" << i;
        }
    }
    EXPECT_EQ(SplitIntoSheets(5).size(), 1u);
}

}  // namespace
}  // namespace korvani
