#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "draw/DrawMessage.h"
#include "draw/DrawRandom.h"

namespace korvani {

class Clock;
class DrawRecords;
class ParticipantPool;
struct DrawState;
struct SettingsModel;

// Idle: Start button showing. Rolling: frames refresh until Stop. Selecting: the winners are
// drawn (no waiting inside). Celebrating: congratulation shown, effects window open. Armed: the
// Stop button shows but nothing rolls (Start found an empty pool, or the frame limit ended a draw).
enum class DrawPhase { Idle, Rolling, Selecting, Celebrating, Armed };

// The largest pool a draw accepts; a larger one ends the program.
inline constexpr size_t kPoolLimit = 3'276'000;
// A draw that rolls this many frames without a stop ends without winners.
inline constexpr uint32_t kFrameLimit = 20'000'000;
// Per-draw counts are kept within this bound, so an absurd count cannot stall the window.
inline constexpr int32_t kMaxDrawBatch = 10'000;

// What the window does after a Start request, in this order.
struct StartOutcome {
    // Refused before anything changed (the last draw is not on disk yet): show this (UTF-8) alone.
    std::optional<std::string> refusal;
    // Show `message`, then end the program at once.
    bool exitProgram = false;
    // The request arrived while the draw was rolling or armed and acted as Stop: do the Stop steps
    // (show the Start button and focus it, hide the Stop button, stop the music, auto-stop off).
    bool actedAsStop = false;
    // Set the auto-stop timer (single shot) to this period; 0 turns it off. Unset: leave it alone.
    std::optional<int32_t> autoStopMs;
    // Close the effects window if it is open (and drop its pending close).
    bool closeEffects = false;
    // Hide the Start button, show the Stop button and give it the focus.
    bool swapButtons = false;
    // Shown last, when set.
    std::optional<DrawMessage> message;
    // Phase Rolling: clear the congratulation line, hide the winner line, start the rolling music
    // when startMusic, set the winner line's height to (font points x 1.8, cut) x winnerLineFactor,
    // then call NextFrame at once.
    bool startMusic = false;
    int32_t winnerLineFactor = 0;
    DrawPhase phase = DrawPhase::Idle;
};

// The end of a draw: show `congratulation` (GBK) on the congratulation line, write the results log
// and the progress, bring the chooser and the two buttons to the front and focus Start; when
// effectsMs is set, open the effects window and call FinishCelebration after that many
// milliseconds (or when the window closes).
struct DrawEnd {
    std::string congratulation;
    std::optional<int32_t> effectsMs;
    DrawPhase phase = DrawPhase::Idle;  // Celebrating, or Idle / Armed when effects are off
};

struct SelectionOutcome {
    // The winner line's new text (GBK): the shown winners laid out in the tier's columns. Show the
    // line when `winners` is not empty.
    std::string displayText;
    // The winners as drawn, unmasked (GBK).
    std::vector<std::string> winners;
    // The progress label's new text (GBK) and width, set when at least one winner was taken; give
    // it and the tier hint label the subtitle's text colour.
    std::optional<std::string> progressText;
    int32_t progressWidth = 0;
    // Shown after the winners, when set (the pool ran out).
    std::optional<DrawMessage> message;
    // Play the end sound once.
    bool playEndSound = false;
    DrawEnd end;
};

// What the final selection of one draw decided, enough to replay it: the seed of DrawRandom, the
// pool's count when the selection began, every position drawn, and which winners were designated
// (those leave the drawn entry in the pool). Texts are GBK.
struct DrawFacts {
    std::optional<int> tier;
    std::string tierText;
    int32_t firstOrdinal = 1;
    int64_t quota = 0;
    std::array<std::string, 3> designatedTexts;
    bool allowRepeat = false;
    uint32_t seed = 0;
    size_t poolCount = 0;
    std::vector<size_t> positions;
    std::vector<std::string> winners;
    std::vector<bool> designated;
    // The SHA-256 of 抽奖结果.txt once this draw is saved; set by whoever saves it.
    std::string resultsSha256;
};

// The designated winner who takes the place of the drawn entry at `ordinal` of a tier with
// `quota` winners: the third, second and first designated winners become the last three winners.
// Null when the entry drawn stays the winner.
const std::string* DesignatedWinnerFor(int64_t ordinal, int64_t quota,
                                       const std::array<std::string, 3>& designated);
// True when `winner` is one of the designated winners; such a winner leaves the drawn entry in the pool.
bool IsDesignatedWinner(std::string_view winner, const std::array<std::string, 3>& designated);
// Takes the drawn entry out of the pool, unless repeats are allowed or the winner is designated.
void RemoveDrawnEntry(ParticipantPool& pool, size_t position, bool allowRepeat, bool designated);

enum class FrameKind {
    None,        // no draw is rolling: nothing to do
    Rolling,     // show rollingText on the winner line, then wait delayMs and call NextFrame again
    Selection,   // show `selection`, then the end steps of selection.end
    FrameLimit,  // the frame limit passed: keep the last frame, run the end steps of selection.end
};

struct FrameOutcome {
    FrameKind kind = FrameKind::None;
    std::string rollingText;
    int32_t delayMs = 0;
    SelectionOutcome selection;
};

// The start-roll-stop cycle of one draw as a state machine. The window drives it from a timer:
// Start on the Start button or the space key, NextFrame on every frame tick, Stop on the Stop
// button and the auto-stop timer, FinishCelebration when the effects time is over.
//
// The draw books its winners under the tier chosen at Start, with the ordinals, per-draw count,
// columns and designated winners of that moment, even if the chooser changes while it rolls.
class DrawCycle {
public:
    DrawCycle(ParticipantPool& pool, const SettingsModel& model, DrawState& state, DrawRecords& records,
              const Clock& clock, uint32_t frameLimit = kFrameLimit);

    StartOutcome Start(std::string_view chooserText);
    // One tick of the frame timer: a rolling frame, or the final selection once Stop has cleared
    // the rolling flag, or the end of a draw that reached the frame limit.
    FrameOutcome NextFrame(std::string_view chooserText);
    // Stop button and auto-stop: clears the rolling flag. A rolling draw selects at its next frame;
    // an armed one returns to Idle.
    void Stop();
    // The effects time is over: Celebrating gives way to Idle, or to Armed when the draw ended by
    // the frame limit and was not stopped since.
    DrawPhase FinishCelebration();

    // The building blocks of NextFrame. RollingFrame gives the text of one frame: DrawBatch random
    // entries of the pool in the tier's columns, unmasked. FinalSelection draws the winners of a
    // rolling draw (it does nothing otherwise); chooserText is the chooser's current text: when it
    // still names the draw's tier, the next draw continues after these winners.
    std::string RollingFrame();
    SelectionOutcome FinalSelection(std::string_view chooserText);

    // The facts of the last final selection, once: the audit record takes them.
    std::optional<DrawFacts> TakeDrawFacts();

    DrawPhase Phase() const { return m_phase; }
    uint32_t FramesShown() const { return m_frames; }

private:
    DrawEnd MakeEnd();

    ParticipantPool& m_pool;
    const SettingsModel& m_model;
    DrawState& m_state;
    DrawRecords& m_records;
    const Clock& m_clock;
    uint32_t m_frameLimit;

    DrawPhase m_phase = DrawPhase::Idle;
    DrawRandom m_random;
    uint32_t m_frames = 0;

    // The running draw, as read at Start.
    std::string m_tierText;
    std::optional<int> m_tier;
    int32_t m_startOrdinal = 1;
    int32_t m_endOrdinal = 0;
    int32_t m_columns = 0;
    std::array<std::string, 3> m_designated;
    size_t m_rollCount = 0;
    std::optional<DrawFacts> m_facts;
};

}  // namespace korvani
