#pragma once

#include <QObject>
#include <cstdint>
#include <optional>
#include <string>

#include "draw/DrawMessage.h"
#include "draw/Event.h"

class QKeyEvent;
class QTimer;

namespace korvani {

struct AppContext;
struct StageControls;
class EffectsWindow;
class LayoutEditor;

// The draw as the operator and the audience see it: choosing a tier, Start, the rolling frames,
// Stop, the winners, the celebration and the end of a draw, and the mark of winners that are not
// on disk yet. The decisions are the event's; this shows what it decided.
class StageDraw final : public QObject {
    Q_OBJECT
public:
    StageDraw(Event& event, const AppContext& context, const StageControls& controls, LayoutEditor& layout);
    ~StageDraw() override;

    // The tier chooser, Start (button or space bar), Stop (button or the auto-stop timer), the
    // frame timer and the end of the celebration.
    void SelectTier();
    void StartDraw();
    void StopDraw();
    void NextFrame();
    void FinishCelebration();
    // The space bar belongs to the draw wherever the focus is on the stage: true when the key was
    // the bar.
    bool HandleSpaceKey(QKeyEvent* event);

    // The named tiers, none chosen yet.
    void FillTierChooser();
    // A forfeit has been booked: the tier line shows the new progress (GBK) and the stage clears
    // its winners.
    void ShowForfeitBooked(const std::string& progressText);
    // What the last operation could not bring to disk: the stage keeps a mark until it is saved,
    // and the operator is told the cause.
    void ShowUnsaved(const std::optional<SaveProblem>& problem);
    // What the event has to say once about its record (a record deleted while the program ran and
    // started again). Waits while a draw rolls or celebrates: no box covers the winners.
    void ShowRecordNotice();
    void UpdateUnsavedMark();
    // The code in the stage's corner: the record's newest line once this run has recorded an
    // outcome, the participant list's before that. Only what is on disk is shown: while an outcome
    // waits for the disk the last code stays.
    void UpdateCheckCode();
    // How many winners the last draw showed at once; the winner line's height follows it.
    int32_t LastDrawBatch() const { return m_lastDrawBatch; }
    // Milliseconds until the auto-stop stops the draw; -1 when it is not counting.
    int AutoStopLeftMs() const;

    // Where a held draw stood: whether a frame was due, and the auto-stop's time left (-1: none).
    struct Held {
        bool frameDue = false;
        int autoStopLeft = -1;
    };
    // Holds the draw still: no frame and no auto-stop runs until GoOn.
    Held Hold();
    // The draw goes on where it stood.
    void GoOn(const Held& held);

Q_SIGNALS:
    // A tier has been chosen and taken; its text as the chooser shows it.
    void TierChosen(const QString& tier);
    // Start has set the entries rolling on the stage.
    void DrawRolling();
    // A rolling frame has been put on the stage.
    void RollingFrameShown();
    // The final selection of a draw: how many winners it took, and whether they are on disk.
    void DrawBooked(int winners, bool saved);
    // The fireworks of a draw have ended.
    void CelebrationOver();
    // Start, Stop, a selection or the end of a celebration may have moved the draw to another
    // phase (the buttons, the chooser and the held commands follow it).
    void DrawPhaseChanged();
    // The unsaved mark or the check code has been brought up to date with what is on disk.
    void SavedStateChanged();
    // The chooser has been filled with the named tiers again.
    void TierListFilled();

private:
    void ShowStart(const StartOutcome& outcome);
    void ShowSelection(const SelectionOutcome& selection);
    void EndOfDraw(const DrawEnd& end);
    void ShowMessageAfterCelebration();
    // The tier line is at least as wide as the draw asks and as its text needs.
    void FitProgress(int32_t progressWidth);
    void BeginCelebration(int32_t effectsMs);
    void EndCelebration();

    Event& m_event;
    const AppContext& m_context;
    const StageControls& m_controls;
    LayoutEditor& m_layout;

    QTimer* m_autoStopTimer = nullptr;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_effectsTimer = nullptr;
    QTimer* m_retrySaveTimer = nullptr;
    // A message that would cover the winners waits until the celebration is over.
    std::optional<DrawMessage> m_messageAfterCelebration;
    std::optional<SaveProblem> m_problemAfterCelebration;
    uint32_t m_nextFrameAt = 0;
    int32_t m_lastDrawBatch = 0;
    EffectsWindow* m_effects = nullptr;  // the fireworks over the stage while they play
};

}  // namespace korvani
