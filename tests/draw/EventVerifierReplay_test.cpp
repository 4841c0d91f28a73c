/*
 * Checks that ReplayWinners repeats a finished draw from its recorded facts alone. Two pools are
 * filled from the same list: the draw cycle draws from one, and the replay works on the other with
 * the seed, ordinals and designated winners that Recorded copies out of the cycle's facts. Both
 * pools carry over from one draw to the next, so a difference left by one draw would spoil those
 * after it. A second test asks for more winners than the pool holds.
 */
#include "draw/EventVerifierReplay.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "config/SettingsModel.h"
#include "draw/DrawCycle.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "draw/RecordedDraw.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"

namespace korvani {
namespace {

// Copies the entries in pool order, so comparing two results also catches pools that hold the same
// entries in a different order.
std::vector<std::string> Entries(const ParticipantPool& pool) {
    std::vector<std::string> entries;
    for (size_t p = 0; p < pool.Count(); ++p) entries.emplace_back(pool.EntryAt(p));
    return entries;
}

// The pool a list of `count` entries gives, the first five of them repeated at its end.
void FillPool(ParticipantPool& pool, int count) {
    // With 80 entries, i % 75 gives P1000 to P1074 and then P1000 to P1004 again, so equal texts
    // stand at different positions. The count must be above five, as the remainder needs a
    // positive divisor.
    for (int i = 0; i < count; ++i) pool.Append("P" + std::to_string(1000 + i % (count - 5)));
}

RecordedDraw Recorded(const DrawFacts& facts) {
    RecordedDraw draw;
    draw.first = facts.firstOrdinal;
    // The last ordinal is inclusive: ten winners from ordinal 1 give 1 + 10 - 1 = 10. The size is
    // cast first to keep the sum signed.
    draw.last = facts.firstOrdinal + static_cast<int64_t>(facts.winners.size()) - 1;
    draw.seed = facts.seed;
    draw.poolCount = facts.poolCount;
    draw.quota = facts.quota;
    draw.allowRepeat = facts.allowRepeat;
    draw.positions.assign(facts.positions.begin(), facts.positions.end());
    draw.winners = facts.winners;
    draw.designated = facts.designated;
    draw.designatedTexts = facts.designatedTexts;
    return draw;
}

// Draws of the draw cycle replayed on a pool of the same list give the same positions, winners and
// designated marks, and leave the same pool: with every drawn entry taken out (all at once) and
// with designated winners or repeats (one by one).
TEST(ReplayWinnersTest, ReplaysTheDrawCycleDrawForDraw) {
    struct Case {
        const char* name;
        std::string perDraw;
        std::string quota;
        std::array<std::string, 3> designated;
        bool allowRepeat;
    };
    const Case cases[] = {
        {"TenAtATime", "10", "60", {}, false},
        {"OneAtATime", "1", "8", {}, false},
        {"DesignatedWinnersTakeTheLastPlaces", "4", "12", {"VIP-A", "VIP-B", ""}, false},
        {"ADesignatedWinnerIsAlsoInTheList", "5", "40", {"", "", "P1003"}, false},
        {"RepeatsAllowed", "7", "35", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsModel model;
        model.allowRepeat = c.allowRepeat;
        TierFields& tier = model.tiers[1];
        tier.perDraw = c.perDraw;
        tier.quota = c.quota;
        tier.designated = c.designated;
        DrawState state;
        DrawRecords records;
        ParticipantPool drawn;
        FillPool(drawn, 80);
        ManualClock clock(4'242);
        DrawCycle cycle(drawn, model, state, records, clock, 1000);
        ParticipantPool replayed;
        // The cycle never gets this pool; only ReplayWinners changes it.
        FillPool(replayed, 80);
        SelectTier(state, model, tier.name);
        // The bound of 100 ends the loop if the ordinals stop advancing, and the check after the
        // loop then fails. Ten at a time, a quota of 60 needs only six draws.
        for (int d = 0; d < 100 && state.nextOrdinal < state.endOrdinal; ++d) {
            cycle.Start(tier.name);
            clock.Advance(30);
            cycle.NextFrame(tier.name);
            cycle.Stop();
            // The clock moves on by 11, 12, 13 and so on, so the draws do not all stop after the
            // same interval.
            clock.Advance(static_cast<uint32_t>(11 + d));
            cycle.NextFrame(tier.name);
            cycle.FinishCelebration();
            const std::optional<DrawFacts> facts = cycle.TakeDrawFacts();
            ASSERT_TRUE(facts);
            // A draw without winners would compare nothing and pass, so it has to fail here.
            ASSERT_FALSE(facts->winners.empty());
            std::vector<ReplayedWinner> winners;
            const RecordedDraw draw = Recorded(*facts);
            const size_t count = ReplayWinners(replayed, draw, [&](size_t j, const ReplayedWinner& winner) {
                // Holds the callback to winners in order from 0, with no index skipped or
                // repeated.
                EXPECT_EQ(j, winners.size());
                winners.push_back(winner);
            });
            // Stops the test on a mismatch, because the loop below indexes the recorded winners up
            // to count.
            ASSERT_EQ(count, facts->winners.size()) << "draw " << d;
            for (size_t j = 0; j < count; ++j) {
                EXPECT_EQ(winners[j].position, facts->positions[j]) << "draw " << d << ", winner " << j;
                EXPECT_EQ(winners[j].text, facts->winners[j]) << "draw " << d << ", winner " << j;
                EXPECT_EQ(winners[j].designated, facts->designated[j]) << "draw " << d << ", winner " << j;
            }
            // Compared after each draw, so a failure names the draw where the pools first part.
            ASSERT_EQ(Entries(replayed), Entries(drawn)) << "draw " << d;
        }
        EXPECT_EQ(state.nextOrdinal, state.endOrdinal) << "every draw of the tier was replayed";
    }
}

// Five winners are asked of three entries. Without repeats each winner leaves the pool, so the
// replay ends at three with the pool empty; with repeats nothing leaves, so all five are drawn and
// three entries remain.
TEST(ReplayWinnersTest, StopsWhereThePoolRunsOut) {
    for (const bool allowRepeat : {false, true}) {
        ParticipantPool pool;
        for (const char* entry : {"a", "b", "c"}) pool.Append(entry);
        RecordedDraw draw;
        draw.first = 1;
        draw.seed = 99;
        draw.quota = 100;
        draw.allowRepeat = allowRepeat;
        // No entry reads "?" and the recorded positions stay empty, so the count cannot come from
        // matching the record.
        draw.winners.assign(5, "?");
        draw.designated.assign(5, false);
        std::vector<std::string> texts;
        const size_t count = ReplayWinners(
            pool, draw, [&](size_t, const ReplayedWinner& winner) { texts.emplace_back(winner.text); });
        EXPECT_EQ(count, allowRepeat ? 5u : 3u);
        EXPECT_EQ(texts.size(), count);
        EXPECT_EQ(pool.Count(), allowRepeat ? 3u : 0u);
    }
}

}  // namespace
}  // namespace korvani
