/*
 * Checks the progress summary, which joins three sources: names and quotas from the settings,
 * drawn counts from the draw state, and forfeits from the text of the results log. A forfeit line
 * names only the person, so it is placed by way of that person's winner line and the tier name
 * there. The last test covers LastWinners, which works on parsed log rows alone.
 */
#include "draw/TierProgress.h"

#include <gtest/gtest.h>

#include "config/SettingsModel.h"
#include "draw/DrawState.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

std::string Log(std::initializer_list<std::string_view> lines) {
    std::string text;
    for (std::string_view line : lines) text += Gbk(line) + "\r\n";
    return text;
}

class TierProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears the default names first, so that only the three tiers set below are named.
        for (TierFields& tier : model.tiers) tier = TierFields{};
        model.tiers[0] = {Gbk("特等奖"), "3", "1", "1", {}};
        model.tiers[2] = {Gbk("二等奖"), Gbk("１０"), "5", "1", {}};  // full-width digits count
        model.tiers[5] = {Gbk("二等奖"), "4", "1", "1", {}};          // a second tier of the same name
        // Index 1 has a count of 9 but no name, to show that a count alone does not bring a tier
        // into the list.
        state.drawnCount = {2, 9, 6, 0, 0, 1, 0, 0};
    }
    SettingsModel model;
    DrawState state;
};

TEST_F(TierProgressTest, NamedTiersWithTheirCountsQuotasAndForfeits) {
    const EventProgress progress = TierProgress(model, state,
                                                Log({
                                                    "A  ------  特等奖",
                                                    "B  ------  二等奖",
                                                    "C  ------  特等奖",
                                                    "（A---放弃领奖）",
                                                    "（B---放弃领奖）",
                                                    "（没有这个人---放弃领奖）",
                                                    "D  ------  已改名的奖项",
                                                    "（D---放弃领奖）",
                                                }));
    // Unnamed tiers are left out, even with a count.
    ASSERT_EQ(progress.tiers.size(), 3u);
    struct Expected {
        int tier;
        const char* name;
        int32_t drawn;
        int32_t quota;
        size_t forfeits;
    };
    // Drawn counts come from the state, not the log: tier 3 shows 6 although the log has a single
    // line for that name. B's forfeit goes to tier 3, the lowest of the two with the same name,
    // and tier 6 keeps 0.
    const Expected expected[] = {{1, "特等奖", 2, 3, 1}, {3, "二等奖", 6, 10, 1}, {6, "二等奖", 1, 4, 0}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const TierProgressRow& row = progress.tiers[i];
        EXPECT_EQ(row.tier, expected[i].tier);
        EXPECT_EQ(row.name, Gbk(expected[i].name));
        EXPECT_EQ(row.drawn, expected[i].drawn);
        EXPECT_EQ(row.quota, expected[i].quota);
        EXPECT_EQ(row.forfeits, expected[i].forfeits) << i;
    }
    // A text that names no winner, and a winner of a tier no longer named, cannot be placed.
    EXPECT_EQ(progress.unmatchedForfeits, 2u);
}

TEST_F(TierProgressTest, AnEmptyLogHasNoForfeits) {
    const EventProgress progress = TierProgress(model, state, "");
    ASSERT_EQ(progress.tiers.size(), 3u);
    for (const TierProgressRow& row : progress.tiers) EXPECT_EQ(row.forfeits, 0u);
    EXPECT_EQ(progress.unmatchedForfeits, 0u);
}

TEST(LastWinnersTest, TheLastWinnerLinesInLogOrderWithTheirMarks) {
    const std::vector<ResultRow> rows =
        ParseResultsLog(Log({"A  ------  T", "B  ------  T", "C  ------  T", "（B---放弃领奖）", "其他"}));
    struct Case {
        size_t count;
        std::vector<std::string> entries;
    };
    // Forfeit lines and other text take up no place in the count: 2 gives B and C although two
    // lines follow them. A count beyond the three winners gives all of them.
    const Case cases[] = {{0, {}}, {1, {"C"}}, {2, {"B", "C"}}, {5, {"A", "B", "C"}}};
    for (const Case& c : cases) {
        std::vector<std::string> entries;
        for (const ResultRow& row : LastWinners(rows, c.count)) entries.push_back(row.entry);
        EXPECT_EQ(entries, c.entries) << c.count;
    }
    const std::vector<ResultRow> last = LastWinners(rows, 2);
    // B's mark comes from a line after C's, so the whole log has to be parsed before the last rows
    // are taken.
    EXPECT_TRUE(last[0].forfeited);
    EXPECT_FALSE(last[1].forfeited);
}

}  // namespace
}  // namespace korvani
