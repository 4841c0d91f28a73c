/*
 * Pins down how the text typed for a forfeit is matched against a tier's winners. StandingWinners
 * reads a results log and keeps the tier's winners that have no forfeit line; MatchForfeitText
 * looks the typed text up in such a list and answers with a kind and the matching entries. The
 * first tests feed the matcher fixed lists, and the last one chains the two functions. Both sides
 * are GBK bytes, so a match has to respect character boundaries.
 */
#include "draw/ForfeitMatch.h"

#include <gtest/gtest.h>

#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// Converts UTF-8 literals to the GBK bytes that the matching code compares, keeping their order,
// which the candidate checks rely on.
std::vector<std::string> GbkList(std::initializer_list<std::string_view> utf8) {
    std::vector<std::string> list;
    for (std::string_view text : utf8) list.push_back(Gbk(text));
    return list;
}

TEST(ForfeitMatchTest, TypedTextAgainstTheTiersWinners) {
    const std::vector<std::string> winners =
        GbkList({"20230082 江平 行政部", "20230107 李江 研发部", "20230115 王五 销售部", "P10", "P101"});
    const struct {
        const char* name;
        std::string typed;
        ForfeitMatchKind kind;
        std::vector<std::string> candidates;
    } cases[] = {
        {"whole entry", Gbk("20230082 江平 行政部"), ForfeitMatchKind::One,
         GbkList({"20230082 江平 行政部"})},
        {"whole entry with blanks around", Gbk("　 20230082 江平 行政部 \t"), ForfeitMatchKind::One,
         GbkList({"20230082 江平 行政部"})},
        {"name only", Gbk("江平"), ForfeitMatchKind::One, GbkList({"20230082 江平 行政部"})},
        {"number only", "20230115", ForfeitMatchKind::One, GbkList({"20230115 王五 销售部"})},
        {"letters of either case", "p101", ForfeitMatchKind::One, GbkList({"P101"})},
        // A whole entry wins over the longer entries that hold it.
        {"whole entry inside another", "P10", ForfeitMatchKind::One, GbkList({"P10"})},
        {"part of several", Gbk("江"), ForfeitMatchKind::Several,
         GbkList({"20230082 江平 行政部", "20230107 李江 研发部"})},
        {"shared number prefix", "202301", ForfeitMatchKind::Several,
         GbkList({"20230107 李江 研发部", "20230115 王五 销售部"})},
        {"nobody", Gbk("赵六"), ForfeitMatchKind::None, {}},
        {"a mistyped number", "20230083", ForfeitMatchKind::None, {}},
        {"empty", "", ForfeitMatchKind::Empty, {}},
        {"blanks only", Gbk(" \t　 "), ForfeitMatchKind::Empty, {}},
    };
    for (const auto& c : cases) {
        const ForfeitMatch match = MatchForfeitText(winners, c.typed);
        EXPECT_EQ(match.kind, c.kind) << c.name;
        // Checked for None and Empty too, where the list has to be empty. Several keeps the
        // winners' order: 江 yields 江平 before 李江.
        EXPECT_EQ(match.candidates, c.candidates) << c.name;
    }
}

TEST(ForfeitMatchTest, PartsAreFoundOnCharacterBoundariesOnly) {
    // In GBK "计费" is BC C6 B7 D1: its middle bytes C6 B7 are "品", which the entry does not hold.
    const std::string entry = Gbk("计费");
    const std::string crossing = Gbk("品");
    // Proves that the two bytes really straddle the characters; otherwise the None below would
    // show nothing about boundaries.
    ASSERT_EQ(entry.substr(1, 2), crossing);
    const ForfeitMatch match = MatchForfeitText({entry}, crossing);
    EXPECT_EQ(match.kind, ForfeitMatchKind::None);
    EXPECT_EQ(MatchForfeitText({entry}, Gbk("费")).kind, ForfeitMatchKind::One);
}

TEST(ForfeitMatchTest, TheSameEntryDrawnTwiceIsOneCandidate) {
    // Both entries hold the typed 张, but equal entries fold into one, so the kind is One and not
    // Several.
    const ForfeitMatch match = MatchForfeitText(GbkList({"张三", "张三"}), Gbk("张"));
    EXPECT_EQ(match.kind, ForfeitMatchKind::One);
    EXPECT_EQ(match.candidates, GbkList({"张三"}));
}

TEST(ForfeitMatchTest, StandingWinnersAreTheTiersWinnersNotYetForfeited) {
    std::string log;
    // The forfeit of 王五 carries the whole entry and takes it off the list. 赵 is only part of the
    // entry of 赵六, so that winner still stands.
    for (std::string_view line :
         {"20230082 江平 行政部  ------  一等奖", "20230107 李江 研发部  ------  二等奖",
          "20230115 王五 销售部  ------  一等奖", "（20230115 王五 销售部---放弃领奖）",
          "20230120 赵六 财务部  ------  一等奖", "（赵---放弃领奖）"})
        log += Gbk(line) + "\r\n";
    EXPECT_EQ(StandingWinners(log, Gbk("一等奖")), GbkList({"20230082 江平 行政部", "20230120 赵六 财务部"}));
    EXPECT_EQ(StandingWinners(log, Gbk("二等奖")), GbkList({"20230107 李江 研发部"}));
    EXPECT_TRUE(StandingWinners(log, Gbk("三等奖")).empty());
    // Another tier's winner is no match in this one.
    EXPECT_EQ(MatchForfeitText(StandingWinners(log, Gbk("一等奖")), Gbk("李江")).kind,
              ForfeitMatchKind::None);
    // A forfeited winner is not offered again.
    EXPECT_EQ(MatchForfeitText(StandingWinners(log, Gbk("一等奖")), Gbk("王五")).kind,
              ForfeitMatchKind::None);
}

}  // namespace
}  // namespace korvani
