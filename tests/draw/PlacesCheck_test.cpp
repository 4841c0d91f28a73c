/*
 * Checks two questions asked of a prize draw: whether the tiers together hold more open places
 * than the pool can fill, and whether the next single draw asks for more winners than it can get.
 * Each question has a table of cases run by one parameterized test, where an expected count of 0
 * means that no shortfall may be returned. Single tests cover what the tables leave out: the
 * per-tier breakdown, designated winners across a whole tier, and the message text.
 */
#include "draw/PlacesCheck.h"

#include <gtest/gtest.h>

#include "config/SettingsModel.h"
#include "draw/DrawState.h"

namespace korvani {
namespace {

// Tiers as "name:quota:drawn"; the others unnamed.
struct PlacesCase {
    // Becomes the test's name suffix, so it must be unique in the table and hold only letters,
    // digits or underscores.
    const char* name;
    std::vector<std::tuple<std::string, std::string, int32_t>> tiers;
    // Entries still in the pool, with earlier winners already taken out when repeats are off.
    size_t pool;
    bool allowRepeat;
    // The total of open places, not the excess over the pool: 301 places for 300 entries gives
    // 301, not 1.
    int64_t places;  // 0: no shortfall
};

class PlacesShortfallTest : public ::testing::TestWithParam<PlacesCase> {};

TEST_P(PlacesShortfallTest, CountsTheOpenPlacesOfReachableTiers) {
    const PlacesCase& c = GetParam();
    SettingsModel model;
    // A tier without a name is not counted, so clearing the names keeps tiers the row doesn't set
    // out of the sum.
    for (auto& tier : model.tiers) tier.name.clear();
    DrawState state;
    // One index serves both the model and the state, so a row may not list more tiers than the
    // model holds.
    for (size_t i = 0; i < c.tiers.size(); ++i) {
        model.tiers[i].name = std::get<0>(c.tiers[i]);
        model.tiers[i].quota = std::get<1>(c.tiers[i]);
        state.drawnCount[i] = std::get<2>(c.tiers[i]);
    }
    model.allowRepeat = c.allowRepeat;
    const std::optional<PlacesShortfall> shortfall = FindPlacesShortfall(model, state, c.pool);
    if (c.places == 0) {
        // The streamed value is evaluated only when the expectation fails, which is when the
        // optional holds a value.
        EXPECT_FALSE(shortfall.has_value()) << shortfall->places;
        return;
    }
    ASSERT_TRUE(shortfall.has_value());
    EXPECT_EQ(shortfall->places, c.places);
    EXPECT_EQ(shortfall->pool, c.pool);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlacesShortfallTest,
    ::testing::Values(
        // The hall's event: 511 places for 300 people.
        PlacesCase{"FiveHundredElevenForThreeHundred",
                   {{"T", "1", 0}, {"A", "10", 0}, {"B", "50", 0}, {"C", "450", 0}},
                   300,
                   false,
                   511},
        PlacesCase{"ExactlyThePoolIsEnough", {{"T", "100", 0}, {"A", "200", 0}}, 300, false, 0},
        PlacesCase{"OneMoreThanThePool", {{"T", "100", 0}, {"A", "201", 0}}, 300, false, 301},
        // Winners already drawn have left the pool and their places.
        PlacesCase{"DrawnWinnersAreOutOfBoth", {{"T", "100", 60}, {"A", "250", 0}}, 240, false, 290},
        PlacesCase{"ALoweredQuotaBelowTheDrawnCountsNothing", {{"T", "5", 9}, {"A", "20", 0}}, 10, false, 20},
        PlacesCase{"AnUnnamedTierIsNeverDrawn", {{"", "500", 0}, {"A", "20", 0}}, 30, false, 0},
        PlacesCase{"TheSecondOfTwoEqualNamesIsNeverDrawn", {{"A", "20", 0}, {"A", "500", 0}}, 30, false, 0},
        PlacesCase{
            "TextQuotasReadAsNumbers", {{"T", "12.7", 0}, {"A", "abc", 0}, {"B", "-5", 0}}, 10, false, 12},
        PlacesCase{"WithRepeatsTheWinnersStayInThePool", {{"T", "500", 0}}, 3, true, 0}),
    [](const ::testing::TestParamInfo<PlacesCase>& row) { return std::string(row.param.name); });

// The tiers keep the model's default names. The first has 3 places left and the second 8 - 2 = 6,
// together 9 for a pool of 5; the third is fully drawn and is left out of the list.
TEST(PlacesShortfall, NamesEachTierWithPlacesLeft) {
    SettingsModel model;
    DrawState state;
    model.tiers[0].quota = "3";
    model.tiers[1].quota = "8";
    state.drawnCount[1] = 2;
    model.tiers[2].quota = "4";
    state.drawnCount[2] = 4;
    const std::optional<PlacesShortfall> shortfall = FindPlacesShortfall(model, state, 5);
    ASSERT_TRUE(shortfall.has_value());
    ASSERT_EQ(shortfall->tiers.size(), 2u);
    // Tier numbers start at 1, while the model's array starts at 0.
    EXPECT_EQ(shortfall->tiers[0].tier, 1);
    EXPECT_EQ(shortfall->tiers[0].name, model.tiers[0].name);
    EXPECT_EQ(shortfall->tiers[0].fromPool, 3);
    EXPECT_EQ(shortfall->tiers[1].tier, 2);
    EXPECT_EQ(shortfall->tiers[1].quota, 8);
    EXPECT_EQ(shortfall->tiers[1].drawn, 2);
    EXPECT_EQ(shortfall->tiers[1].fromPool, 6);
    EXPECT_EQ(shortfall->places, 9);
}

TEST(PlacesShortfall, DesignatedWinnersStillToComeTakeNoEntry) {
    SettingsModel model;
    DrawState state;
    for (auto& tier : model.tiers) tier.name.clear();
    model.tiers[0].name = "T";
    model.tiers[0].quota = "10";
    model.tiers[0].designated = {"first", "second", ""};
    // Places 9 and 10 go to the second and first designated winner.
    EXPECT_FALSE(FindPlacesShortfall(model, state, 8).has_value());
    // Two of the ten places are designated, so 8 need an entry: a pool of 8 is enough and one of 7
    // falls short.
    ASSERT_TRUE(FindPlacesShortfall(model, state, 7).has_value());
    EXPECT_EQ(FindPlacesShortfall(model, state, 7)->places, 8);
    // With nine drawn, only the first designated winner's place is left.
    state.drawnCount[0] = 9;
    EXPECT_FALSE(FindPlacesShortfall(model, state, 0).has_value());
}

struct DrawCase {
    const char* name;
    int32_t perDraw;
    int32_t nextOrdinal;
    // One past the tier's last place: from 9 to 11 leaves places 9 and 10.
    int32_t endOrdinal;
    // Counted back from the tier's end: index 0 is the last place, index 1 the one before it. An
    // empty string leaves that place to the pool.
    std::array<std::string, 3> designated;
    bool allowRepeat;
    size_t pool;
    // Already limited to the tier's remaining places: 5 per draw with two places left gives 2.
    int64_t wanted;  // 0: no shortfall
    // Not compared when wanted is 0.
    int64_t possible;
};

class DrawShortfallTest : public ::testing::TestWithParam<DrawCase> {};

TEST_P(DrawShortfallTest, GivesWhatTheFinalSelectionCanTake) {
    const DrawCase& c = GetParam();
    const std::optional<DrawShortfall> shortfall =
        FindDrawShortfall(c.perDraw, c.nextOrdinal, c.endOrdinal, c.designated, c.allowRepeat, c.pool);
    if (c.wanted == 0) {
        EXPECT_FALSE(shortfall.has_value()) << shortfall->possible;
        return;
    }
    ASSERT_TRUE(shortfall.has_value());
    EXPECT_EQ(shortfall->wanted, c.wanted);
    EXPECT_EQ(shortfall->possible, c.possible);
    EXPECT_EQ(shortfall->pool, c.pool);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DrawShortfallTest,
    ::testing::Values(
        DrawCase{"FivePerDrawFromThree", 5, 1, 11, {}, false, 3, 5, 3},
        DrawCase{"EnoughForTheDraw", 3, 1, 11, {}, false, 3, 0, 0},
        // The tier's last places bound the draw before the per-draw count does.
        DrawCase{"OnlyTheTiersLastPlacesAreAsked", 5, 9, 11, {}, false, 2, 0, 0},
        DrawCase{"TheTiersLastPlacesFromOne", 5, 9, 11, {}, false, 1, 2, 1},
        DrawCase{"RepeatsNeverRunOut", 50, 1, 101, {}, true, 1, 0, 0},
        // A designated winner leaves the drawn entry in the pool.
        DrawCase{"ADesignatedPlaceTakesNoEntry", 2, 9, 11, {"", "second", ""}, false, 1, 0, 0},
        // The selection stops once the pool is empty, before a designated last place.
        DrawCase{
            "ADesignatedPlaceAfterThePoolIsEmptyIsNotReached", 2, 9, 11, {"first", "", ""}, false, 1, 2, 1},
        DrawCase{"ZeroPerDrawAsksNothing", 0, 1, 11, {}, false, 1, 0, 0}),
    [](const ::testing::TestParamInfo<DrawCase>& row) { return std::string(row.param.name); });

TEST(DrawShortfall, TheTextGivesTheNumbers) {
    const std::string text = DrawShortfallText(DrawShortfall{5, 3, 3});
    // Searches for fragments, so the wording around the numbers may change without breaking the
    // test.
    EXPECT_NE(text.find("本次要抽取5名"), std::string::npos) << text;
    EXPECT_NE(text.find("只剩3人"), std::string::npos) << text;
    EXPECT_NE(text.find("只能抽出3名"), std::string::npos) << text;
}

}  // namespace
}  // namespace korvani
