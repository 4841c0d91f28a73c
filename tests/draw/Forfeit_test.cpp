/*
 * Checks what booking a forfeit does to an ongoing draw. ForfeitRefusal decides whether one may be
 * booked, ForfeitLine builds the text for the results, and ApplyForfeit appends that line and
 * takes one off the counts. The fixture drives a real DrawCycle that shares one DrawState and one
 * DrawRecords with ApplyForfeit, which is how a freed place can be drawn again.
 */
#include "draw/Forfeit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/SettingsModel.h"
#include "draw/DrawCycle.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/GbkLiteral.h"

namespace korvani {
namespace {

TEST(ForfeitRefusalTest, RefusesWithoutTierBeforeAnyWinnerAndWhileRolling) {
    struct Case {
        const char* name;
        bool running;
        const char* chooser;
        int32_t nextOrdinal;
        std::optional<DrawMessage> expected;
    };
    // nextOrdinal is the number the next winner will get, so 1 means nobody has been drawn and 2
    // means one winner. The fourth case has three grounds for refusal at once, which shows that
    // rolling is checked first.
    const std::vector<Case> cases = {
        {"no tier chosen", false, "", 3, kForfeitNoTierMessage},
        {"nobody drawn", false, "一等奖", 1, kForfeitNobodyDrawnMessage},
        {"one drawn", false, "一等奖", 2, std::nullopt},
        {"rolling comes first", true, "", 1, kForfeitWhileRollingMessage},
        {"rolling with winners", true, "一等奖", 5, kForfeitWhileRollingMessage},
    };
    for (const Case& c : cases) {
        DrawState state;
        state.nextOrdinal = c.nextOrdinal;
        EXPECT_EQ(ForfeitRefusal(state, Gbk(c.chooser), c.running), c.expected) << c.name;
    }
}

TEST(ForfeitLineTest, WrapsTheTypedTextAndTurnsLineEndsIntoBlanks) {
    struct Case {
        std::string typed;
        std::string expected;
    };
    const std::string open = Gbk("（");
    const std::string close = Gbk("---放弃领奖）") + "\r\n";
    // A CR LF pair counts as one line end and becomes one blank, while a lone CR or LF gives a
    // blank each: the fourth text ends up as "a b c " and the fifth as two blanks. A typed line
    // end therefore cannot split the forfeit over two result lines.
    const std::vector<Case> cases = {
        {Gbk("张三"), open + Gbk("张三") + close},
        {"", open + close},
        {"a\r\nb", open + "a b" + close},
        {"a\rb\nc\r\n", open + "a b c " + close},
        {"\n\n", open + "  " + close},
        // Bytes that are not GBK stay as they are.
        {"\xFF\x80", open + "\xFF\x80" + close},
    };
    for (const Case& c : cases) EXPECT_EQ(ForfeitLine(c.typed), c.expected) << c.typed;
}

class ForfeitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three places drawn one at a time from six entries: three draws complete the tier and
        // still leave three entries for a redraw.
        m_model.tiers[1].quota = "3";
        m_model.tiers[1].perDraw = "1";
        for (const char* entry : {"A1", "A2", "A3", "A4", "A5", "A6"}) m_pool.Append(entry);
    }

    // Draws one winner of the tier and returns it.
    std::string DrawOne() {
        // The order matters: the tier is selected, rolling starts, one frame passes, and the
        // winner is taken from the frame after Stop. FinishCelebration then ends this draw before
        // the next one starts.
        EXPECT_FALSE(SelectTier(m_state, m_model, m_tier).refusal);
        EXPECT_EQ(m_cycle.Start(m_tier).phase, DrawPhase::Rolling);
        m_cycle.NextFrame(m_tier);
        m_cycle.Stop();
        const FrameOutcome frame = m_cycle.NextFrame(m_tier);
        m_cycle.FinishCelebration();
        m_clock.Advance(131);
        // An empty string tells the caller that the frame brought no winner.
        return frame.selection.winners.empty() ? std::string() : frame.selection.winners.front();
    }

    const std::string m_tier = Gbk("一等奖");
    SettingsModel m_model;
    DrawState m_state;
    DrawRecords m_records;
    ParticipantPool m_pool;
    ManualClock m_clock{4242};
    // Built from five of the members above, so it has to stay declared after them: members are
    // initialised in declaration order.
    DrawCycle m_cycle{m_pool, m_model, m_state, m_records, m_clock};
};

TEST_F(ForfeitTest, AfterACompleteTierOneMoreWinnerTakesTheFreedPlace) {
    for (int i = 0; i < 3; ++i) DrawOne();
    // The quota of 3 is used up, so Start answers with a message instead of rolling.
    EXPECT_EQ(m_cycle.Start(m_tier).message, kTierCompleteMessage);
    ASSERT_EQ(m_state.finishedMark[1], 3);
    const std::string before = m_records.ResultsText();

    // The typed name is none of the drawn entries, yet it is booked: ApplyForfeit does not hold it
    // against the winners. The ordinal goes from 4 to 3, and the tier's count and finished mark
    // from 3 to 2.
    const ForfeitOutcome outcome = ApplyForfeit(m_state, m_model, m_records, m_tier, Gbk("张三"));
    EXPECT_FALSE(outcome.refusal);
    EXPECT_EQ(outcome.progressText, Gbk("一等奖 已抽取2名"));
    EXPECT_EQ(m_state.nextOrdinal, 3);
    EXPECT_EQ(m_state.finishedMark[1], 2);
    EXPECT_EQ(m_state.drawnCount[1], 2);
    EXPECT_EQ(m_records.ResultsText(), before + Gbk("（张三---放弃领奖）") + "\r\n");
    // The forfeiting winner stays in the progress list and out of the pool.
    EXPECT_EQ(m_pool.Count(), 3u);
    EXPECT_EQ(m_records.NewWinners().size(), 3u * 4u);

    // The tier is open again for exactly one winner, who gets number 3.
    const size_t poolBefore = m_pool.Count();
    // The replacement brings the count back to the quota of 3, so the Start further down is
    // refused again.
    EXPECT_FALSE(DrawOne().empty());
    EXPECT_EQ(m_pool.Count(), poolBefore - 1);
    EXPECT_EQ(m_state.drawnCount[1], 3);
    EXPECT_EQ(m_state.progressText, Gbk("一等奖 已抽取3名"));
    EXPECT_EQ(m_cycle.Start(m_tier).message, kTierCompleteMessage);
}

TEST_F(ForfeitTest, ThreeForfeitsAfterThreeWinnersThenTheFourthIsRefused) {
    for (int i = 0; i < 3; ++i) DrawOne();
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(ForfeitRefusal(m_state, m_tier, false)) << i;
        ApplyForfeit(m_state, m_model, m_records, m_tier, "x");
    }
    // Three steps back from ordinal 4 reach 1, the value that ForfeitRefusal reads as nobody
    // drawn.
    EXPECT_EQ(m_state.nextOrdinal, 1);
    EXPECT_EQ(m_state.drawnCount[1], 0);
    EXPECT_EQ(m_state.progressText, Gbk("一等奖 已抽取0名"));
    EXPECT_EQ(ForfeitRefusal(m_state, m_tier, false), kForfeitNobodyDrawnMessage);
}

TEST_F(ForfeitTest, AnEmptyTextStillBooksTheForfeit) {
    DrawOne();
    ApplyForfeit(m_state, m_model, m_records, m_tier, "");
    const std::string text = m_records.ResultsText();
    const std::string line = Gbk("（---放弃领奖）") + "\r\n";
    // Sizes are unsigned, so a shorter text would make the subtraction below wrap round.
    ASSERT_GE(text.size(), line.size());
    EXPECT_EQ(text.substr(text.size() - line.size()), line);
    EXPECT_EQ(m_state.drawnCount[1], 0);
}

TEST_F(ForfeitTest, AnOverlongTextIsRefusedAndChangesNothing) {
    DrawOne();
    const std::string before = m_records.ResultsText();
    const std::string huge(20 * 1024 * 1024, 'x');
    // One text is far beyond the limit and the other a single byte past it. Together with the
    // accepted text of full length below, this fixes the exact boundary.
    for (const std::string& typed : {huge, std::string(kMaxForfeitTextBytes + 1, 'y')}) {
        const ForfeitOutcome outcome = ApplyForfeit(m_state, m_model, m_records, m_tier, typed);
        EXPECT_EQ(outcome.refusal, kForfeitTextTooLongMessage);
    }
    EXPECT_EQ(m_records.ResultsText(), before);
    EXPECT_EQ(m_state.nextOrdinal, 2);
    EXPECT_EQ(m_state.drawnCount[1], 1);
    // The longest text accepted goes in whole.
    const std::string longest(kMaxForfeitTextBytes, 'z');
    EXPECT_FALSE(ApplyForfeit(m_state, m_model, m_records, m_tier, longest).refusal);
    EXPECT_NE(m_records.ResultsText().find(longest), std::string::npos);
}

TEST_F(ForfeitTest, AChooserNamingNoTierOnlyStepsTheOrdinalBack) {
    // Set by hand: two winners stand for tier 1 while the chooser text names no tier. The progress
    // text echoes the unknown name with the new ordinal less one, 2 - 1 = 1, but tier 1 keeps its
    // 2.
    m_state.nextOrdinal = 3;
    m_state.drawnCount[1] = 2;
    m_state.finishedMark[1] = 2;
    const std::string renamed = Gbk("旧名字");
    const ForfeitOutcome outcome = ApplyForfeit(m_state, m_model, m_records, renamed, "q");
    EXPECT_EQ(outcome.progressText, renamed + Gbk(" 已抽取1名"));
    EXPECT_EQ(m_state.nextOrdinal, 2);
    EXPECT_EQ(m_state.drawnCount[1], 2);
    EXPECT_EQ(m_state.finishedMark[1], 2);
}

TEST_F(ForfeitTest, TheCountNeverGoesBelowZero) {
    // The ordinal says one winner was drawn while the tier's count is already 0; taking one off
    // must stop there and not reach -1.
    m_state.nextOrdinal = 2;
    m_state.drawnCount[1] = 0;
    ApplyForfeit(m_state, m_model, m_records, m_tier, "q");
    EXPECT_EQ(m_state.drawnCount[1], 0);
    EXPECT_EQ(m_state.finishedMark[1], 0);
}

}  // namespace
}  // namespace korvani
