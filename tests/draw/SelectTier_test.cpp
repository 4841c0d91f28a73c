/*
 * Follows a tier from the text picked in the chooser to the state of the draw. FillTierChooser
 * lists the names, FindTier turns a name back into a tier number, and SelectTier either refuses
 * the tier or sets the ordinals and progress text for it. SelectTier reports through two channels,
 * the returned TierSelection and the DrawState it is given, so the tests check both. The name is
 * the only link between chooser and tier, hence the cases with duplicate, empty and outdated
 * names.
 */
#include "draw/SelectTier.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "config/SettingsModel.h"
#include "draw/DrawState.h"
#include "draw/FillTierChooser.h"
#include "draw/FindTier.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

class SelectTierTest : public ::testing::Test {
protected:
    // Tiers count from 1 here, as in the results of FindTier and in pictureTier, while the arrays
    // of DrawState are indexed from 0: tier 2 is tiers[1] and drawnCount[1]. A k of 0 would wrap
    // to a huge index.
    TierFields& Tier(int k) { return m_model.tiers[static_cast<size_t>(k - 1)]; }
    std::string Name(int k) { return Tier(k).name; }

    SettingsModel m_model;  // tiers named 特等奖 .. 七等奖
    DrawState m_state;
};

// Tier 2 without a name drops out, but tier 7 stays although it shares tier 1's name, so eight
// tiers give seven entries.
TEST_F(SelectTierTest, ChooserListsNamedTiersInTierOrder) {
    Tier(2).name.clear();
    Tier(5).name = Gbk("手机");
    Tier(7).name = Tier(1).name;
    const std::vector<std::string> expected = {Gbk("特等奖"), Gbk("二等奖"), Gbk("三等奖"), Gbk("手机"),
                                               Gbk("五等奖"), Gbk("特等奖"), Gbk("七等奖")};
    EXPECT_EQ(FillTierChooser(m_model), expected);
}

TEST_F(SelectTierTest, TiersAreFoundByExactNameLowestFirst) {
    Tier(6).name = Name(3);
    EXPECT_EQ(FindTier(m_model, Gbk("二等奖")), 3);
    EXPECT_EQ(FindTier(m_model, Gbk("七等奖")), 8);
    EXPECT_EQ(FindTier(m_model, Gbk("二等奖") + " "), std::nullopt);
    EXPECT_EQ(FindTier(m_model, Gbk("二等")), std::nullopt);
    // An emptied name must not match empty text, or "" would find tier 4.
    Tier(4).name.clear();
    EXPECT_EQ(FindTier(m_model, ""), std::nullopt);
}

// Both ordinals lie one past a count: 3 drawn makes 4 the next, and quota 10 puts the end at 11.
// The 9 set beforehand has to be overwritten.
TEST_F(SelectTierTest, TierWithDrawsContinuesFromItsCount) {
    Tier(2).quota = "10";
    m_state.drawnCount[1] = 3;
    m_state.nextOrdinal = 9;

    const TierSelection result = SelectTier(m_state, m_model, Name(2));

    EXPECT_FALSE(result.refusal);
    const std::string progress = Gbk("一等奖 已抽取3名");
    EXPECT_EQ(result.progressText, progress);
    EXPECT_EQ(m_state.progressText, progress);
    // The width goes by bytes, not characters. With two bytes to a Chinese character, as in GBK,
    // the text has 7 * 2 + 2 = 16 bytes and is 176 wide.
    EXPECT_EQ(result.progressWidth, static_cast<int32_t>(progress.size() * 11));
    EXPECT_EQ(result.prizeName, Name(2));
    EXPECT_EQ(result.pictureTier, 2);
    EXPECT_EQ(m_state.nextOrdinal, 4);
    EXPECT_EQ(m_state.endOrdinal, 11);
}

TEST_F(SelectTierTest, FreshTierKeepsTheOtherTiersProgressText) {
    Tier(1).quota = "2";
    Tier(3).quota = "5";
    m_state.drawnCount[0] = 1;
    SelectTier(m_state, m_model, Name(1));
    const std::string previous = m_state.progressText;
    ASSERT_FALSE(previous.empty());

    const TierSelection result = SelectTier(m_state, m_model, Name(3));

    // Tier 3 has no draws and so brings no text of its own, yet the width is still given, measured
    // from tier 1's text that stays in the state.
    EXPECT_FALSE(result.progressText);
    EXPECT_EQ(m_state.progressText, previous);
    EXPECT_EQ(result.progressWidth, static_cast<int32_t>(previous.size() * 11));
    EXPECT_EQ(result.pictureTier, 3);
    EXPECT_EQ(m_state.nextOrdinal, 1);
    EXPECT_EQ(m_state.endOrdinal, 6);
}

TEST_F(SelectTierTest, TextNamingNoTierKeepsBoundAndPicture) {
    Tier(4).quota = "7";
    SelectTier(m_state, m_model, Name(4));
    m_state.nextOrdinal = 5;
    // The item of a tier renamed in the panel but not yet saved.
    const TierSelection result = SelectTier(m_state, m_model, Gbk("旧名字"));

    EXPECT_FALSE(result.refusal);
    EXPECT_EQ(result.prizeName, Gbk("旧名字"));
    EXPECT_FALSE(result.pictureTier);
    // The next ordinal restarts at 1 even without a match, while the end stays at 8, which is tier
    // 4's quota of 7 plus one.
    EXPECT_EQ(m_state.nextOrdinal, 1);
    EXPECT_EQ(m_state.endOrdinal, 8);
}

TEST_F(SelectTierTest, RefusedTierChangesNothing) {
    struct Case {
        const char* what;
        std::string quota;
        int32_t finishedMark;
        bool refused;
    };
    // Refusal depends on the finished mark, not on drawnCount, which stays untouched here: mark 10
    // of 10 refuses, 9 of 10 does not. Empty and non-numeric quotas are refused just as "0" is.
    const Case cases[] = {
        {"empty quota", "", 0, true},      {"quota 0", "0", 0, true},
        {"quota reached", "10", 10, true}, {"quota not reached", "10", 9, false},
        {"fresh tier", "10", 0, false},    {"non-numeric quota", "abc", 0, true},
    };
    for (const Case& c : cases) {
        DrawState state;
        state.nextOrdinal = 5;
        state.endOrdinal = 42;
        state.progressText = "before";
        Tier(5).quota = c.quota;
        state.finishedMark[4] = c.finishedMark;

        const TierSelection result = SelectTier(state, m_model, Name(5));

        EXPECT_EQ(result.refusal.has_value(), c.refused) << c.what;
        if (c.refused) {
            EXPECT_EQ(result.refusal->text, "没有本奖项或本奖项已经抽取完毕！") << c.what;
            EXPECT_EQ(result.refusal->caption, "信息：") << c.what;
            EXPECT_EQ(state.nextOrdinal, 5) << c.what;
            EXPECT_EQ(state.endOrdinal, 42) << c.what;
            EXPECT_FALSE(result.pictureTier) << c.what;
        } else {
            EXPECT_EQ(state.nextOrdinal, 1) << c.what;
        }
        EXPECT_EQ(state.progressText, "before") << c.what;
    }
}

// FindTier would stop at tier 2, whose quota of 10 is open. The refusal has to come from tier 6,
// so the check covers later tiers of the same name too.
TEST_F(SelectTierTest, EverySameNamedTierCanRefuse) {
    Tier(2).quota = "10";
    Tier(6).name = Name(2);
    Tier(6).quota = "";  // quota 0: refused from the start
    const TierSelection result = SelectTier(m_state, m_model, Name(2));
    EXPECT_TRUE(result.refusal);
}

TEST_F(SelectTierTest, EmptyTextIsNotRefusedEvenWithAnEmptyNamedTier) {
    Tier(3).name.clear();
    Tier(3).quota.clear();
    m_state.endOrdinal = 9;
    const TierSelection result = SelectTier(m_state, m_model, "");
    EXPECT_FALSE(result.refusal);
    EXPECT_FALSE(result.pictureTier);
    EXPECT_EQ(m_state.endOrdinal, 9);
}

TEST_F(SelectTierTest, AbsurdNumbersStayWithin32Bits) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    // The quota is beyond 32 bits and is held at kMax, and adding one to it or to the count must
    // stay there instead of wrapping to a negative ordinal.
    Tier(1).quota = "99999999999";
    m_state.drawnCount[0] = kMax;
    SelectTier(m_state, m_model, Name(1));
    EXPECT_EQ(m_state.endOrdinal, kMax);
    EXPECT_EQ(m_state.nextOrdinal, kMax);

    Tier(1).quota = "-99999999999";
    // A negative count is treated like a fresh tier, so the next ordinal is 1 and not -3.
    m_state.drawnCount[0] = -4;
    SelectTier(m_state, m_model, Name(1));
    EXPECT_EQ(m_state.endOrdinal, std::numeric_limits<int32_t>::min() + 1);
    EXPECT_EQ(m_state.nextOrdinal, 1);
}

}  // namespace
}  // namespace korvani
