/*
 * Tests the drawing cycle from choosing a tier to booking its winners, with a clock set by hand.
 * SelectTier puts a tier into the shared DrawState, Start checks it and moves the cycle to
 * Rolling, and NextFrame yields rolling text until Stop asks for the end. The NextFrame after that
 * picks the winners and, unless repeats are allowed, takes them out of the pool; FinishCelebration
 * then leads back to Idle. The cycle works on the same pool, settings, state and records that a
 * test holds, so tests change these directly and read the effects there.
 */
#include "draw/DrawCycle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "config/SettingsModel.h"
#include "draw/DrawRandom.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

// GoogleTest builds a new fixture object for each test, so pool, counts and records start empty.
class DrawCycleTest : public ::testing::Test {
protected:
    // Tiers are numbered from 1 here but stored from 0: Tier(2) is tiers[1], and its count is
    // m_state.drawnCount[1].
    TierFields& Tier(int k) { return m_model.tiers[static_cast<size_t>(k - 1)]; }
    const std::string& Name(int k) { return Tier(k).name; }

    // Takes the settings as text, as the model stores them, so tests can pass an empty quota,
    // "2.9" or "-3" and cover the parsing too. columns is the number of entries in a displayed
    // row.
    void SetTier(int k, std::string quota, std::string perDraw, std::string columns = "1") {
        Tier(k).quota = std::move(quota);
        Tier(k).perDraw = std::move(perDraw);
        Tier(k).columns = std::move(columns);
    }

    void FillPool(int count) {
        for (int i = 0; i < count; ++i) m_pool.Append("P" + std::to_string(1000 + i));
    }

    std::vector<std::string> PoolEntries() const {
        std::vector<std::string> entries;
        for (size_t p = 0; p < m_pool.Count(); ++p) entries.emplace_back(m_pool.EntryAt(p));
        return entries;
    }

    // Chooses the tier, starts, rolls two frames, stops and returns the selection.
    SelectionOutcome Draw(const std::string& text) {
        EXPECT_FALSE(SelectTier(m_state, m_model, text).refusal);
        const StartOutcome start = m_cycle.Start(text);
        EXPECT_EQ(start.phase, DrawPhase::Rolling);
        for (int i = 0; i < 2; ++i) {
            m_clock.Advance(30);
            EXPECT_EQ(m_cycle.NextFrame(text).kind, FrameKind::Rolling);
        }
        // Stop leaves the choice of winners to the following NextFrame, which seeds from the
        // clock; the 7 ms give it a time of its own.
        m_cycle.Stop();
        m_clock.Advance(7);
        FrameOutcome frame = m_cycle.NextFrame(text);
        EXPECT_EQ(frame.kind, FrameKind::Selection);
        m_cycle.FinishCelebration();
        EXPECT_EQ(m_cycle.Phase(), DrawPhase::Idle);
        // A member of a local object is not moved on return by itself, so without std::move the
        // selection would be copied.
        return std::move(frame.selection);
    }

    SettingsModel m_model;  // tiers named 特等奖 .. 七等奖, repeats and masking off
    DrawState m_state;
    DrawRecords m_records;
    ParticipantPool m_pool;
    ManualClock m_clock{123'456};
    // Declared last because members are built in order of declaration and the cycle is handed the
    // others. 1000 is the number of rolling frames it allows before it ends a draw by itself.
    DrawCycle m_cycle{m_pool, m_model, m_state, m_records, m_clock, 1000};
};

// The last draw is cut to what the quota leaves: after 3 + 3 + 3 = 9 winners one place remains, so
// three per draw gives one. Ten entries leave the pool of 50.
TEST_F(DrawCycleTest, QuotaTenThreePerDrawGivesThreeThreeThreeOneThenCompleteThenRefused) {
    FillPool(50);
    SetTier(2, "10", "3");
    std::vector<size_t> sizes;
    for (int draw = 0; draw < 4; ++draw) sizes.push_back(Draw(Name(2)).winners.size());
    EXPECT_EQ(sizes, (std::vector<size_t>{3, 3, 3, 1}));
    EXPECT_EQ(m_state.drawnCount[1], 10);
    EXPECT_EQ(m_state.progressText, Gbk("一等奖 已抽取10名"));
    EXPECT_EQ(m_pool.Count(), 40u);

    // The quota is used up but the tier is not yet marked, so this Start reports completion and
    // sets finishedMark to 10. After it, both Start and SelectTier refuse the tier with a
    // different text.
    StartOutcome fifth = m_cycle.Start(Name(2));
    ASSERT_TRUE(fifth.message);
    EXPECT_EQ(fifth.message->text, "本奖项抽取完毕");
    EXPECT_EQ(fifth.message->caption, "信息提示");
    EXPECT_FALSE(fifth.swapButtons);
    EXPECT_EQ(fifth.phase, DrawPhase::Idle);
    EXPECT_EQ(m_state.finishedMark[1], 10);

    for (int again = 0; again < 2; ++again) {
        const StartOutcome refused = m_cycle.Start(Name(2));
        ASSERT_TRUE(refused.message);
        EXPECT_EQ(refused.message->text, "没有本奖项或本奖项已经抽取完毕！");
        EXPECT_EQ(refused.message->caption, "信息：");
        EXPECT_FALSE(refused.swapButtons);
        const TierSelection chosen = SelectTier(m_state, m_model, Name(2));
        ASSERT_TRUE(chosen.refusal);
        EXPECT_EQ(chosen.refusal->text, "没有本奖项或本奖项已经抽取完毕！");
    }
}

// A designated winner's place counts back from the end of the quota: index = quota - ordinal. With
// quota 10, winner 8 takes index 2 and winner 10 takes index 0; with quota 2, winner 1 takes index
// 1 and index 2 finds no place. How the quota is split into draws makes no difference.
TEST_F(DrawCycleTest, DesignatedWinnersAreTheLastThreeOfTheTier) {
    struct Case {
        std::string quota;
        std::string perDraw;
        // Ordinal -> expected designated winner (0 first, 1 second, 2 third).
        std::map<int, int> designatedAt;
    };
    const Case cases[] = {
        {"10", "1", {{8, 2}, {9, 1}, {10, 0}}},
        {"10", "3", {{8, 2}, {9, 1}, {10, 0}}},
        {"10", "10", {{8, 2}, {9, 1}, {10, 0}}},
        {"2", "1", {{1, 1}, {2, 0}}},
        {"2", "5", {{1, 1}, {2, 0}}},
    };
    // None of these begins with 'P', so the first byte of a winner tells a designated name from a
    // pool entry.
    const std::array<std::string, 3> designated = {Gbk("张一"), Gbk("李二"), Gbk("王三")};
    for (const Case& c : cases) {
        SCOPED_TRACE("quota " + c.quota + ", per draw " + c.perDraw);
        DrawState state;
        DrawRecords records;
        ParticipantPool pool;
        for (int i = 0; i < 30; ++i) pool.Append("P" + std::to_string(i));
        SettingsModel model;
        TierFields& tier = model.tiers[2];
        tier.quota = c.quota;
        tier.perDraw = c.perDraw;
        tier.designated = designated;
        DrawCycle cycle(pool, model, state, records, m_clock);

        std::vector<std::string> winners;
        // Runs whole draws until Start no longer gives Rolling, which happens once the quota is
        // used up; quota 10 with 3 per draw takes four.
        while (true) {
            SelectTier(state, model, tier.name);
            if (cycle.Start(tier.name).phase != DrawPhase::Rolling) break;
            m_clock.Advance(41);
            cycle.NextFrame(tier.name);
            cycle.Stop();
            const FrameOutcome frame = cycle.NextFrame(tier.name);
            winners.insert(winners.end(), frame.selection.winners.begin(), frame.selection.winners.end());
            cycle.FinishCelebration();
        }

        ASSERT_EQ(winners.size(), static_cast<size_t>(std::stoi(c.quota)));
        for (size_t i = 0; i < winners.size(); ++i) {
            const int ordinal = static_cast<int>(i) + 1;
            const auto at = c.designatedAt.find(ordinal);
            if (at != c.designatedAt.end()) {
                EXPECT_EQ(winners[i], designated[static_cast<size_t>(at->second)]) << "winner " << ordinal;
            } else {
                EXPECT_EQ(winners[i][0], 'P') << "winner " << ordinal;
            }
        }
        // Designated winners leave the randomly drawn entry in the pool.
        EXPECT_EQ(pool.Count(), 30u - (winners.size() - c.designatedAt.size()));
        // Designated winners count towards the tier although no entry leaves the pool for them:
        // quota 10 gives a count of 10 while the pool falls from 30 to 23.
        EXPECT_EQ(state.drawnCount[2], std::stoi(c.quota));
    }
}

// With repeats on, a winner is not removed. The single entry sits at position 0, the one possible
// pick from a pool of one, so the winners are known whatever the clock says.
TEST_F(DrawCycleTest, RepeatsOnKeepThePoolWholeAndOneEntryCanWinTwice) {
    m_model.allowRepeat = true;
    m_pool.Append("ONLY");
    SetTier(1, "10", "3");
    const SelectionOutcome selection = Draw(Name(1));
    EXPECT_EQ(selection.winners, (std::vector<std::string>{"ONLY", "ONLY", "ONLY"}));
    EXPECT_FALSE(selection.message);
    EXPECT_EQ(m_pool.Count(), 1u);
    Draw(Name(1));
    EXPECT_EQ(m_pool.Count(), 1u);
    EXPECT_EQ(m_state.drawnCount[0], 6);
}

TEST_F(DrawCycleTest, PoolRunningOutStopsTheSelectionWithAMessage) {
    m_pool.Append("A");
    m_pool.Append("B");
    m_pool.Append("C");
    SetTier(4, "20", "5");
    const SelectionOutcome selection = Draw(Name(4));

    // The order depends on the seed taken from the clock, so the names are compared after sorting.
    std::vector<std::string> sorted = selection.winners;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::string>{"A", "B", "C"}));
    ASSERT_TRUE(selection.message);
    EXPECT_EQ(selection.message->text, "参与抽奖名单已经抽取完毕！");
    EXPECT_EQ(selection.message->caption, "信息：");
    EXPECT_EQ(m_pool.Count(), 0u);
    // The winners taken so far count, and the end steps still run.
    EXPECT_EQ(m_state.drawnCount[3], 3);
    EXPECT_EQ(m_state.nextOrdinal, 4);
    EXPECT_EQ(selection.end.congratulation, Gbk("恭喜：") + Name(4));

    // The next Start finds the pool empty: the Stop button shows until Stop.
    SelectTier(m_state, m_model, Name(4));
    // An empty pool is not refused like a finished tier: Start swaps the buttons and sets rolling,
    // yet the phase is Armed, in which NextFrame does nothing.
    const StartOutcome start = m_cycle.Start(Name(4));
    EXPECT_TRUE(start.swapButtons);
    ASSERT_TRUE(start.message);
    EXPECT_EQ(start.message->text, "没有抽奖数据 或 抽奖名单已经抽完！");
    EXPECT_EQ(start.message->caption, "信息：");
    EXPECT_EQ(start.phase, DrawPhase::Armed);
    EXPECT_TRUE(m_state.rolling);
    EXPECT_EQ(m_cycle.NextFrame(Name(4)).kind, FrameKind::None);
    // No selection is pending in Armed, so Stop leads to Idle at once instead of waiting for a
    // frame as it does from Rolling.
    m_cycle.Stop();
    EXPECT_EQ(m_cycle.Phase(), DrawPhase::Idle);
    EXPECT_FALSE(m_state.rolling);
}

// Zero per draw is accepted: the cycle goes through its phases and end steps but books nothing, so
// pool, log and next place stay as they were.
TEST_F(DrawCycleTest, PerDrawZeroRollsEmptyFramesAndEndsWithoutWinners) {
    FillPool(5);
    SetTier(1, "10", "0");
    SelectTier(m_state, m_model, Name(1));
    const StartOutcome start = m_cycle.Start(Name(1));
    EXPECT_EQ(start.winnerLineFactor, 0);
    EXPECT_EQ(m_cycle.NextFrame(Name(1)).rollingText, "");
    m_cycle.Stop();
    const FrameOutcome frame = m_cycle.NextFrame(Name(1));
    ASSERT_EQ(frame.kind, FrameKind::Selection);
    EXPECT_TRUE(frame.selection.winners.empty());
    EXPECT_EQ(frame.selection.displayText, "");
    EXPECT_FALSE(frame.selection.progressText);
    EXPECT_EQ(frame.selection.end.congratulation, Gbk("恭喜：") + Name(1));
    EXPECT_EQ(m_records.ResultsText(), "");
    EXPECT_EQ(m_pool.Count(), 5u);
    EXPECT_EQ(m_state.nextOrdinal, 1);
}

// The auto-stop time is returned even when Start refuses, so a caller can find itself with a timer
// running and no draw.
TEST_F(DrawCycleTest, AutoStopIsArmedBeforeTheChecks) {
    struct Case {
        std::string seconds;
        std::optional<int32_t> expected;
    };
    // Among these texts only "0" turns the auto-stop off. The others are seconds turned into
    // milliseconds: "0.25" gives 250, while "", "00", "abc" and the negative "-3" give 0. "1e12"
    // would be 10^15 ms and is held at the largest int32_t.
    const Case cases[] = {
        {"5", 5000},       {"0", std::nullopt},  {"", 0}, {"00", 0}, {"0.25", 250}, {"-3", 0}, {"abc", 0},
        {Gbk("５"), 5000}, {"1e12", 2147483647},
    };
    FillPool(3);
    SetTier(1, "", "1");  // refused: quota 0
    for (const Case& c : cases) {
        m_model.autoStopSeconds = c.seconds;
        // Refused by the empty chooser, by the refused tier and by an unchosen tier.
        for (const std::string& text : {std::string(), Name(1), Gbk("无此奖项")}) {
            const StartOutcome start = m_cycle.Start(text);
            EXPECT_EQ(start.autoStopMs, c.expected) << "seconds '" << c.seconds << "'";
            EXPECT_TRUE(start.message);
            EXPECT_FALSE(start.swapButtons);
            EXPECT_EQ(start.phase, DrawPhase::Idle);
        }
    }
    // The auto-stop then only acts like Stop on an idle cycle.
    m_cycle.Stop();
    EXPECT_EQ(m_cycle.Phase(), DrawPhase::Idle);
    EXPECT_EQ(m_state.finishedMark, (std::array<int32_t, kTierCount>{}));
}

TEST_F(DrawCycleTest, RefusalsGiveTheirMessagesInOrder) {
    FillPool(3);
    // With its name cleared, this tier matches the empty chooser text, so Start has to test for
    // empty text before it looks for a tier.
    Tier(6).name.clear();
    Tier(6).quota.clear();
    // An empty chooser is not taken for the empty-named tier.
    StartOutcome start = m_cycle.Start("");
    ASSERT_TRUE(start.message);
    EXPECT_EQ(start.message->text, "您没有选择任何奖项，请选择！");
    EXPECT_EQ(start.message->caption, "信息提示");

    // An item naming no tier before any tier was chosen: the bound is still 0.
    start = m_cycle.Start(Gbk("改过的名字"));
    ASSERT_TRUE(start.message);
    EXPECT_EQ(start.message->text, "本奖项抽取完毕");
    // The completion message comes without a mark here, since the text belongs to no tier; in the
    // quota test the same message set the mark to 10.
    EXPECT_EQ(m_state.finishedMark, (std::array<int32_t, kTierCount>{}));
}

TEST_F(DrawCycleTest, StartWhileRollingActsAsStopAndSelectsOnce) {
    FillPool(20);
    SetTier(3, "10", "2");
    m_model.autoStopSeconds = "5";
    SelectTier(m_state, m_model, Name(3));
    ASSERT_EQ(m_cycle.Start(Name(3)).phase, DrawPhase::Rolling);
    m_cycle.NextFrame(Name(3));

    // Start doubles as Stop while a draw is rolling. This is decided before the auto-stop is
    // worked out: autoStopSeconds is "5", yet no autoStopMs comes back.
    const StartOutcome second = m_cycle.Start(Name(3));
    EXPECT_TRUE(second.actedAsStop);
    EXPECT_FALSE(second.swapButtons);
    EXPECT_FALSE(second.autoStopMs);
    EXPECT_FALSE(m_state.rolling);

    // The same key press reaching a second handler before the next frame is a Stop again; it
    // never starts a new draw over the pending selection.
    const StartOutcome third = m_cycle.Start(Name(3));
    EXPECT_TRUE(third.actedAsStop);
    EXPECT_FALSE(third.swapButtons);
    EXPECT_FALSE(m_state.rolling);
    // The stop has only been asked for; the phase changes when the next NextFrame carries out the
    // selection, although m_state.rolling is already false.
    EXPECT_EQ(m_cycle.Phase(), DrawPhase::Rolling);
    EXPECT_EQ(m_cycle.NextFrame(Name(3)).selection.winners.size(), 2u);
}

TEST_F(DrawCycleTest, OneSelectionPerDrawWhateverTheStopRequests) {
    FillPool(20);
    SetTier(3, "10", "2");
    SelectTier(m_state, m_model, Name(3));
    ASSERT_EQ(m_cycle.Start(Name(3)).phase, DrawPhase::Rolling);
    m_cycle.NextFrame(Name(3));
    EXPECT_TRUE(m_cycle.Start(Name(3)).actedAsStop);
    m_cycle.Stop();  // auto-stop as well
    EXPECT_EQ(m_cycle.NextFrame(Name(3)).kind, FrameKind::Selection);
    // The cycle is now celebrating, so frames yield nothing, and a further Stop does not bring
    // back a selection.
    EXPECT_EQ(m_cycle.NextFrame(Name(3)).kind, FrameKind::None);
    m_cycle.Stop();
    EXPECT_EQ(m_cycle.NextFrame(Name(3)).kind, FrameKind::None);
    EXPECT_EQ(m_pool.Count(), 18u);
    // Two winners of five characters, each followed by CR LF: 2 * 7 = 14 bytes.
    EXPECT_EQ(m_records.NewWinners().size(), 2 * (5 + 2));
    EXPECT_EQ(m_state.nextOrdinal, 3);
}

TEST_F(DrawCycleTest, RollingFramesAndWinnersFollowTheClock) {
    FillPool(10);
    SetTier(1, "10", "5", "2");
    SelectTier(m_state, m_model, Name(1));
    ASSERT_EQ(m_cycle.Start(Name(1)).phase, DrawPhase::Rolling);

    const std::vector<std::string> entries = PoolEntries();
    m_clock.Set(0x80000000u);
    // A second generator with the same seed predicts the picks of the cycle. This works because
    // NextFrame seeds from the clock for the rolling frame and again for the selection, then makes
    // one Next call per entry.
    DrawRandom random;
    random.Seed(m_clock.Milliseconds());
    std::string expectedFrame;
    for (int j = 1; j <= 5; ++j) {
        expectedFrame += entries[random.Next(10)];
        // With two columns, a break follows entries 2 and 4 and four spaces follow 1 and 3; entry
        // 5 ends the text with neither.
        expectedFrame += j % 2 == 0 ? "\r\n" : (j < 5 ? "    " : "");
    }
    FrameOutcome frame = m_cycle.NextFrame(Name(1));
    EXPECT_EQ(frame.rollingText, expectedFrame);
    EXPECT_EQ(frame.delayMs, 30);
    EXPECT_EQ(m_pool.Count(), 10u);

    m_cycle.Stop();
    m_clock.Set(987'654'321u);
    random.Seed(m_clock.Milliseconds());
    std::vector<std::string> left = entries;
    std::vector<std::string> expectedWinners;
    for (int j = 0; j < 5; ++j) {
        // The range shrinks with the pool, 10, 9, 8, 7, 6, because a winner is removed before the
        // next pick. The remaining entries must keep their order, as later positions depend on it.
        const size_t p = random.Next(left.size());
        expectedWinners.push_back(left[p]);
        left.erase(left.begin() + static_cast<std::ptrdiff_t>(p));
    }
    frame = m_cycle.NextFrame(Name(1));
    const SelectionOutcome& selection = frame.selection;
    EXPECT_EQ(selection.winners, expectedWinners);
    EXPECT_EQ(PoolEntries(), left);
    // Five winners in two columns: three rows, the last holding one.
    const auto& w = expectedWinners;
    EXPECT_EQ(selection.displayText, w[0] + "    " + w[1] + "\r\n" + w[2] + "    " + w[3] + "\r\n" + w[4]);
    EXPECT_TRUE(selection.playEndSound);
    const std::string progress = Gbk("特等奖 已抽取5名");
    EXPECT_EQ(selection.progressText, progress);
    // The width counts bytes at 11 each. With two bytes per Chinese character in GBK the text has
    // 16 bytes, so the width is 176.
    EXPECT_EQ(selection.progressWidth, static_cast<int32_t>(progress.size() * 11));
}

TEST_F(DrawCycleTest, MaskingShowsHiddenDigitsButLogsTheWholeEntry) {
    m_pool.Append("13812345678");
    // Masking keeps the first three and last four digits of this entry and touches the display
    // alone; the progress list needs the whole entry, because a resume looks it up in the pool.
    m_model.maskOn = true;
    SetTier(1, "1", "1");
    SelectTier(m_state, m_model, Name(1));
    ASSERT_EQ(m_cycle.Start(Name(1)).phase, DrawPhase::Rolling);
    // Rolling entries are never masked.
    EXPECT_EQ(m_cycle.NextFrame(Name(1)).rollingText, "13812345678\r\n");
    m_cycle.Stop();
    const SelectionOutcome selection = m_cycle.NextFrame(Name(1)).selection;
    EXPECT_EQ(selection.displayText, "138****5678\r\n");
    EXPECT_EQ(selection.winners, (std::vector<std::string>{"13812345678"}));
    EXPECT_EQ(m_records.ResultsText(), "13812345678  ------  " + Name(1) + "\r\n");
    EXPECT_EQ(m_records.NewWinners(), "13812345678\r\n");
}

TEST_F(DrawCycleTest, StartTakesTheTiersSettingsAndTheMusicOption) {
    FillPool(3);
    // Repeats let a pool of three supply any number of winners, and the large quota keeps the tier
    // open, so perDraw alone decides the batch.
    m_model.allowRepeat = true;
    struct Case {
        std::string perDraw;
        bool music;
        int32_t factor;
    };
    // A fraction is cut off, a negative number becomes 0 and a large one is held at kMaxDrawBatch.
    const Case cases[] = {
        {"4", true, 4}, {"2.9", false, 2}, {"-3", true, 0}, {"99999999", true, kMaxDrawBatch}};
    for (const Case& c : cases) {
        SetTier(5, "1000000000", c.perDraw);
        m_model.musicOn = c.music;
        SelectTier(m_state, m_model, Name(5));
        const StartOutcome start = m_cycle.Start(Name(5));
        EXPECT_TRUE(start.swapButtons);
        EXPECT_EQ(start.startMusic, c.music);
        EXPECT_EQ(start.winnerLineFactor, c.factor) << c.perDraw;
        EXPECT_EQ(m_state.drawBatch, c.factor);
        // Completes the draw; if it stayed rolling, the next Start would act as Stop.
        m_cycle.Stop();
        m_cycle.NextFrame(Name(5));
        m_cycle.FinishCelebration();
    }
}

TEST_F(DrawCycleTest, FrameLimitEndsTheDrawWithoutWinnersAndStaysArmed) {
    FillPool(10);
    SetTier(2, "10", "2");
    for (bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "effects on" : "effects off");
        m_model.noEffects = !effects;
        DrawCycle cycle(m_pool, m_model, m_state, m_records, m_clock, 3);
        SelectTier(m_state, m_model, Name(2));
        ASSERT_EQ(cycle.Start(Name(2)).phase, DrawPhase::Rolling);
        for (int i = 0; i < 3; ++i) ASSERT_EQ(cycle.NextFrame(Name(2)).kind, FrameKind::Rolling);

        const FrameOutcome limit = cycle.NextFrame(Name(2));
        ASSERT_EQ(limit.kind, FrameKind::FrameLimit);
        // Running into the limit is not a selection: no winner is picked, but the end steps with
        // the congratulation still run.
        EXPECT_TRUE(limit.selection.winners.empty());
        EXPECT_EQ(limit.selection.end.congratulation, Gbk("恭喜：") + Name(2));
        // Nobody has pressed Stop, so rolling stays true, and the phase after the celebration is
        // Armed rather than Idle.
        EXPECT_TRUE(m_state.rolling);
        if (effects) {
            EXPECT_EQ(limit.selection.end.effectsMs, 4000);
            EXPECT_EQ(cycle.Phase(), DrawPhase::Celebrating);
            EXPECT_EQ(cycle.FinishCelebration(), DrawPhase::Armed);
        } else {
            EXPECT_FALSE(limit.selection.end.effectsMs);
            EXPECT_EQ(cycle.Phase(), DrawPhase::Armed);
        }
        EXPECT_EQ(cycle.NextFrame(Name(2)).kind, FrameKind::None);
        // Start on the showing Stop button stops.
        EXPECT_TRUE(cycle.Start(Name(2)).actedAsStop);
        EXPECT_EQ(cycle.Phase(), DrawPhase::Idle);
    }
    EXPECT_EQ(m_records.ResultsText(), "");
    EXPECT_EQ(m_pool.Count(), 10u);
    EXPECT_EQ(m_state.nextOrdinal, 1);
}

TEST_F(DrawCycleTest, StartDuringTheCelebrationClosesTheEffects) {
    FillPool(10);
    SetTier(2, "10", "1");
    m_model.fireworksSeconds = "2.5";
    SelectTier(m_state, m_model, Name(2));
    m_cycle.Start(Name(2));
    // Stop comes directly after Start, so the first NextFrame is already the selection, with no
    // rolling frame before it.
    m_cycle.Stop();
    const FrameOutcome frame = m_cycle.NextFrame(Name(2));
    EXPECT_EQ(frame.selection.end.effectsMs, 2500);
    EXPECT_EQ(frame.selection.end.phase, DrawPhase::Celebrating);

    // The new draw begins without FinishCelebration; closeEffects tells the caller to take down
    // the effects still showing.
    const StartOutcome start = m_cycle.Start(Name(2));
    EXPECT_TRUE(start.closeEffects);
    EXPECT_EQ(start.phase, DrawPhase::Rolling);
    // A late end of the first celebration does not touch the new draw.
    EXPECT_EQ(m_cycle.FinishCelebration(), DrawPhase::Rolling);
    EXPECT_EQ(m_cycle.NextFrame(Name(2)).kind, FrameKind::Rolling);
}

TEST_F(DrawCycleTest, WinnersAreBookedUnderTheTierChosenAtStart) {
    FillPool(30);
    SetTier(1, "5", "2");
    SetTier(3, "8", "4");
    m_state.drawnCount[2] = 5;

    SelectTier(m_state, m_model, Name(1));
    ASSERT_EQ(m_cycle.Start(Name(1)).phase, DrawPhase::Rolling);
    m_cycle.NextFrame(Name(1));
    // The chooser moves to another tier while entries roll.
    SelectTier(m_state, m_model, Name(3));
    m_cycle.Stop();
    // The text passed here names tier 3, but the booking follows the tier held since Start.
    const FrameOutcome frame = m_cycle.NextFrame(Name(3));

    ASSERT_EQ(frame.selection.winners.size(), 2u);
    EXPECT_EQ(m_state.drawnCount[0], 2);
    EXPECT_EQ(m_state.drawnCount[2], 5);
    EXPECT_EQ(frame.selection.progressText, Gbk("特等奖 已抽取2名"));
    EXPECT_EQ(frame.selection.end.congratulation, Gbk("恭喜：") + Name(1));
    const std::string line = "  ------  " + Name(1) + "\r\n";
    EXPECT_EQ(m_records.ResultsText(), frame.selection.winners[0] + line + frame.selection.winners[1] + line);
    // The counters describe the tier now chosen.
    EXPECT_EQ(m_state.nextOrdinal, 6);
    EXPECT_EQ(m_state.endOrdinal, 9);
}

TEST_F(DrawCycleTest, PoolAboveTheLimitEndsTheProgram) {
    std::string file;
    file.reserve(kPoolLimit * 3);
    // The <= makes one entry more than the limit, the smallest pool that is too large.
    for (size_t i = 0; i <= kPoolLimit; ++i) file += "x\r\n";
    LoadPoolFromBytes(m_pool, std::move(file));
    ASSERT_EQ(m_pool.Count(), kPoolLimit + 1);
    m_model.autoStopSeconds = "5";
    const StartOutcome start = m_cycle.Start(Name(1));
    EXPECT_TRUE(start.exitProgram);
    ASSERT_TRUE(start.message);
    EXPECT_EQ(start.message->text, "抽奖号码库里面的号码（或者名单）超过了1000000条，软件无法支持！");
    EXPECT_EQ(start.message->caption, "信息：");
    // The pool size is checked before the auto-stop is worked out: 5 seconds are set, yet none are
    // returned.
    EXPECT_FALSE(start.autoStopMs);
    EXPECT_FALSE(start.swapButtons);

    m_pool.RemoveAt(0);
    EXPECT_FALSE(m_cycle.Start(Name(1)).exitProgram);
}

}  // namespace
}  // namespace korvani
