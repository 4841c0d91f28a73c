/*
 * Runs a draw from Start to its end. Start copies the tier's values into members, NextFrame gives
 * rolling texts until m_state.rolling is cleared and then calls FinalSelection, which takes
 * winners from the pool, books them and keeps the facts for TakeDrawFacts. The pool, settings,
 * state and records are held by reference and must outlive the object. Settings such as
 * allowRepeat and noEffects are read when the draw ends, not at Start.
 */
#include "draw/DrawCycle.h"

#include <algorithm>
#include <limits>

#include "config/SettingsModel.h"
#include "config/TextToNumber.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/FindTier.h"
#include "draw/MaskRule.h"
#include "draw/ParticipantPool.h"
#include "draw/PrizeTier.h"
#include "draw/ProgressText.h"
#include "draw/RollLayout.h"
#include "platform/Clock.h"

namespace korvani {

namespace {

// Seconds typed in a field to a timer period: cut to whole milliseconds, negative gives 0.
int32_t SecondsToMilliseconds(std::string_view text) {
    const double ms = TextToNumber(text) * 1000.0;
    // The negated test also sends a NaN to 0. Together with the cap below it keeps the cast in
    // range, as converting a double that does not fit is undefined.
    if (!(ms > 0.0)) return 0;
    if (ms >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(ms);
}

}  // namespace

DrawCycle::DrawCycle(ParticipantPool& pool, const SettingsModel& model, DrawState& state,
                     DrawRecords& records, const Clock& clock, uint32_t frameLimit)
    : m_pool(pool),
      m_model(model),
      m_state(state),
      m_records(records),
      m_clock(clock),
      m_frameLimit(frameLimit) {}

StartOutcome DrawCycle::Start(std::string_view chooserText) {
    StartOutcome out;
    // One key press must never start a second draw inside a rolling one: a Start while the Stop
    // button shows, or while a stopped draw waits for its selection, is a Stop.
    if (m_state.rolling || m_phase == DrawPhase::Rolling) {
        Stop();
        out.actedAsStop = true;
        out.phase = m_phase;
        return out;
    }

    if (m_pool.Count() > kPoolLimit) {
        out.exitProgram = true;
        out.message = kPoolTooLargeMessage;
        out.phase = m_phase;
        return out;
    }

    // Armed before the checks, so a refused Start arms it as well.
    if (m_model.autoStopSeconds != "0") out.autoStopMs = SecondsToMilliseconds(m_model.autoStopSeconds);

    // Comes before the refusals below, so a Start that is turned down still ends the celebration.
    if (m_phase == DrawPhase::Celebrating) {
        out.closeEffects = true;
        m_phase = DrawPhase::Idle;
    }
    out.phase = m_phase;

    if (IsTierRefused(m_state, m_model, chooserText)) {
        out.message = kTierRefusedMessage;
        return out;
    }

    const std::optional<int> tier = FindTier(m_model, chooserText);
    PrizeTier fields;
    if (tier) fields = ReadPrizeTier(m_model, *tier);

    if (chooserText.empty()) {
        out.message = kNoTierChosenMessage;
        return out;
    }

    // endOrdinal is one past the tier's last winner: with both ordinals at 11, ten winners are
    // drawn and the mark becomes 10.
    if (m_state.nextOrdinal >= m_state.endOrdinal) {
        if (tier) {
            m_state.finishedMark[static_cast<size_t>(*tier - 1)] =
                static_cast<int32_t>(std::max<int64_t>(int64_t{m_state.nextOrdinal} - 1, 0));
        }
        out.message = kTierCompleteMessage;
        return out;
    }

    out.swapButtons = true;
    m_state.rolling = true;

    m_rollCount = m_pool.Count();
    // The rolling flag is set and the buttons are to be swapped by now, hence Armed rather than
    // Idle. The next Start or Stop clears the flag and leads back to Idle.
    if (m_rollCount == 0) {
        out.message = kPoolEmptyAtStartMessage;
        m_phase = DrawPhase::Armed;
        out.phase = m_phase;
        return out;
    }

    // A negative count becomes 0; such a draw rolls and ends without winners.
    m_state.drawBatch = std::clamp(fields.perDraw, 0, kMaxDrawBatch);
    m_tierText = std::string(chooserText);
    m_tier = tier;
    m_startOrdinal = m_state.nextOrdinal;
    m_endOrdinal = m_state.endOrdinal;
    m_columns = fields.columns;
    m_designated = fields.designated;
    m_frames = 0;

    out.startMusic = m_model.musicOn;
    out.winnerLineFactor = m_state.drawBatch;
    m_phase = DrawPhase::Rolling;
    out.phase = m_phase;
    return out;
}

FrameOutcome DrawCycle::NextFrame(std::string_view chooserText) {
    FrameOutcome out;
    if (m_phase != DrawPhase::Rolling) return out;

    // Tested before the rolling flag, so a draw at the limit ends without winners even if Stop
    // came just before. The flag is left as it is, because MakeEnd and FinishCelebration choose
    // between Armed and Idle by it.
    if (m_frames >= m_frameLimit) {
        out.kind = FrameKind::FrameLimit;
        out.selection.end = MakeEnd();
        return out;
    }
    if (!m_state.rolling) {
        out.kind = FrameKind::Selection;
        out.selection = FinalSelection(chooserText);
        return out;
    }

    ++m_frames;
    out.kind = FrameKind::Rolling;
    out.rollingText = RollingFrame();
    out.delayMs = std::max(m_model.rollDelay, 0);
    return out;
}

void DrawCycle::Stop() {
    m_state.rolling = false;
    // A rolling draw keeps its phase here, since NextFrame makes the selection only in phase
    // Rolling.
    if (m_phase == DrawPhase::Armed) m_phase = DrawPhase::Idle;
}

DrawPhase DrawCycle::FinishCelebration() {
    if (m_phase == DrawPhase::Celebrating) m_phase = m_state.rolling ? DrawPhase::Armed : DrawPhase::Idle;
    return m_phase;
}

std::string DrawCycle::RollingFrame() {
    // FinalSelection seeds the generator again, so the number of frames shown has no part in
    // replaying a draw.
    m_random.Seed(m_clock.Milliseconds());
    RollLayout layout(m_columns);
    if (m_rollCount == 0) return layout.Take();
    // Positions come from the count taken at Start, so the pool must not shrink while frames are
    // rolling.
    for (int32_t j = 0; j < m_state.drawBatch; ++j) layout.Append(m_pool.EntryAt(m_random.Next(m_rollCount)));
    return layout.Take();
}

SelectionOutcome DrawCycle::FinalSelection(std::string_view chooserText) {
    SelectionOutcome out;
    if (m_phase != DrawPhase::Rolling) {
        out.end.phase = m_phase;
        return out;
    }
    m_phase = DrawPhase::Selecting;
    m_state.rolling = false;

    RollLayout display(m_columns);
    // The clock is read once and the same value goes to the generator and the facts. A replay
    // repeats the calls to Next in order, so another use of m_random inside the loop would shift
    // the positions that follow.
    const uint32_t seed = m_clock.Milliseconds();
    m_random.Seed(seed);
    DrawFacts facts;
    facts.tier = m_tier;
    facts.tierText = m_tierText;
    facts.firstOrdinal = m_startOrdinal;
    facts.designatedTexts = m_designated;
    facts.allowRepeat = m_model.allowRepeat;
    facts.seed = seed;
    facts.poolCount = m_pool.Count();

    const int64_t quota = int64_t{m_endOrdinal} - 1;
    facts.quota = quota;
    int32_t ordinal = m_startOrdinal;
    for (int32_t j = 0; j < m_state.drawBatch; ++j) {
        const size_t count = m_pool.Count();
        if (count == 0) {
            out.message = kPoolEmptiedMessage;
            break;
        }
        // Drawn and recorded even when a designated winner then takes the place, so each winner
        // has its position in the facts.
        const size_t position = m_random.Next(count);
        std::string winner(m_pool.EntryAt(position));
        if (const std::string* designatedWinner = DesignatedWinnerFor(ordinal, quota, m_designated))
            winner = *designatedWinner;

        // Only the display gets the text from ShownWinnerText; the records and the facts take the
        // winner itself.
        display.Append(ShownWinnerText(m_model, winner));
        m_records.AppendResult(winner, m_tierText);
        m_records.AddNewWinner(winner);

        // Decided by the winner's text, so a drawn entry that equals a designated text stays in
        // the pool too.
        const bool designated = IsDesignatedWinner(winner, m_designated);
        RemoveDrawnEntry(m_pool, position, m_model.allowRepeat, designated);
        facts.positions.push_back(position);
        facts.winners.push_back(winner);
        facts.designated.push_back(designated);

        if (m_tier) m_state.drawnCount[static_cast<size_t>(*m_tier - 1)] = ordinal;
        m_state.progressText = ProgressText(m_tierText, ordinal);
        // Moved from last, as the steps above still read `winner`.
        out.winners.push_back(std::move(winner));

        ++ordinal;
        if (m_pool.Count() == 0) {
            out.message = kPoolEmptiedMessage;
            break;
        }
        // Ends the batch at the quota: starting at 9 with an end of 11, a batch of 5 gives two
        // winners, 9 and 10.
        if (ordinal == m_endOrdinal) break;
    }

    if (!out.winners.empty()) {
        out.progressText = m_state.progressText;
        out.progressWidth = ProgressLabelWidth(m_state.progressText);
    }
    out.displayText = display.Take();
    out.playEndSound = true;

    // The shared counters follow the chooser: if it moved to another tier while the draw rolled,
    // they already describe that tier.
    if (chooserText == m_tierText) m_state.nextOrdinal = ordinal;

    // Kept even when no winner was taken; the next selection overwrites facts that were not
    // collected.
    m_facts = std::move(facts);
    out.end = MakeEnd();
    return out;
}

std::optional<DrawFacts> DrawCycle::TakeDrawFacts() {
    std::optional<DrawFacts> facts = std::move(m_facts);
    // A moved-from optional still holds a value, so without the reset a second call would hand out
    // the emptied facts.
    m_facts.reset();
    return facts;
}

const std::string* DesignatedWinnerFor(int64_t ordinal, int64_t quota,
                                       const std::array<std::string, 3>& designated) {
    // With a quota of 10, ordinals 8, 9 and 10 take elements 2, 1 and 0. An empty element leaves
    // the drawn entry as winner. The pointer leads into `designated`, which must live as long as
    // it is used.
    if (ordinal == quota - 2 && !designated[2].empty()) return &designated[2];
    if (ordinal == quota - 1 && !designated[1].empty()) return &designated[1];
    if (ordinal == quota && !designated[0].empty()) return &designated[0];
    return nullptr;
}

bool IsDesignatedWinner(std::string_view winner, const std::array<std::string, 3>& designated) {
    return std::find(designated.begin(), designated.end(), winner) != designated.end();
}

void RemoveDrawnEntry(ParticipantPool& pool, size_t position, bool allowRepeat, bool designated) {
    if (!allowRepeat && !designated) pool.RemoveAt(position);
}

DrawEnd DrawCycle::MakeEnd() {
    DrawEnd end;
    end.congratulation = m_model.winnerPrefix + m_tierText;
    if (!m_model.noEffects) {
        end.effectsMs = SecondsToMilliseconds(m_model.fireworksSeconds);
        m_phase = DrawPhase::Celebrating;
    } else {
        // FinalSelection clears the flag before it calls this, so Armed results only from the
        // frame limit.
        m_phase = m_state.rolling ? DrawPhase::Armed : DrawPhase::Idle;
    }
    end.phase = m_phase;
    return end;
}

}  // namespace korvani
