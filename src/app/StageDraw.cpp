#include "app/StageDraw.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <algorithm>

#include "app/AppContext.h"
#include "app/LayoutEditor.h"
#include "app/StageControls.h"
#include "app/StageMessages.h"
#include "draw/DrawCycle.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkText.h"
#include "platform/SoundPlayer.h"
#include "settings/SettingsPanel.h"
#include "stage/EffectsWindow.h"
#include "stage/PictureBox.h"
#include "stage/PictureButton.h"
#include "stage/StageStyle.h"
#include "stage/TransparentLabel.h"
#include "stage/WinnerLine.h"

namespace korvani {

namespace {

// How often winners that could not be saved are tried again.
constexpr int kRetrySaveMs = 5000;

}  // namespace

StageDraw::StageDraw(Event& event, const AppContext& context, const StageControls& controls,
                     LayoutEditor& layout)
    : m_event(event), m_context(context), m_controls(controls), m_layout(layout) {
    // The timers are the stage's, where tests and the window find them by name.
    QWidget* stage = m_controls.window;
    m_retrySaveTimer = new QTimer(stage);
    m_retrySaveTimer->setObjectName(QStringLiteral("RetrySaveTimer"));
    m_retrySaveTimer->setInterval(kRetrySaveMs);
    connect(m_retrySaveTimer, &QTimer::timeout, this, [this] {
        m_event.RetrySave();
        UpdateUnsavedMark();
        ShowRecordNotice();
    });
    m_autoStopTimer = new QTimer(stage);
    m_autoStopTimer->setObjectName(QStringLiteral("时钟_定时停止"));
    m_autoStopTimer->setSingleShot(true);
    m_frameTimer = new QTimer(stage);
    m_frameTimer->setSingleShot(true);
    m_frameTimer->setTimerType(Qt::PreciseTimer);
    m_effectsTimer = new QTimer(stage);
    m_effectsTimer->setObjectName(QStringLiteral("EffectsTimer"));
    m_effectsTimer->setSingleShot(true);
    connect(m_autoStopTimer, &QTimer::timeout, this, &StageDraw::StopDraw);
    connect(m_frameTimer, &QTimer::timeout, this, &StageDraw::NextFrame);
    connect(m_effectsTimer, &QTimer::timeout, this, &StageDraw::FinishCelebration);
}

// The effects layer is a child of the stage, which deletes it.
StageDraw::~StageDraw() = default;

void StageDraw::FillTierChooser() {
    QComboBox* chooser = m_controls.tierChooser;
    chooser->clear();
    for (const TierFields& tier : m_event.Settings().tiers) {
        if (!tier.name.empty()) chooser->addItem(FromGbk(tier.name));
    }
    chooser->setCurrentIndex(-1);
    Q_EMIT TierListFilled();
}

void StageDraw::FitProgress(int32_t progressWidth) {
    TransparentLabel* progress = m_controls.progress;
    // The written width is a minimum: a font grown with the screen needs more.
    progress->resize(std::max(progressWidth, progress->sizeHint().width()), progress->height());
}

void StageDraw::SelectTier() {
    const StageControls& c = m_controls;
    const TierSelection selection =
        korvani::SelectTier(m_event.State(), m_event.Settings(), ToGbk(c.ChooserText()));
    if (selection.refusal) {
        ShowDrawMessage(*m_context.messageBox, *selection.refusal);
        return;
    }
    c.startButton->setFocus();
    if (selection.progressText) c.progress->setText(FromGbk(*selection.progressText));
    c.winnerLine->hide();
    c.congratulation->hide();
    c.prizeName->setText(FromGbk(selection.prizeName));
    if (selection.pictureTier) {
        const auto file = m_context.appDir / u8"奖品图片" / (std::to_string(*selection.pictureTier) + ".jpg");
        c.prizePicture->SetPictureBytes(ReadWholeFile(file).value_or(std::string()));
    }
    c.prizePicture->setVisible(c.prizePicture->HasPicture());
    c.prizeName->setVisible(c.prizePicture->HasPicture());
    c.prizePicture->lower();
    FitProgress(selection.progressWidth);
    Q_EMIT TierChosen(c.ChooserText());
}

bool StageDraw::HandleSpaceKey(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) return false;
    // Holding the bar down must not toggle the draw on every repeat.
    if (event->type() == QEvent::KeyPress && !event->isAutoRepeat() && m_controls.settingsPanel->isHidden())
        StartDraw();
    return true;
}

void StageDraw::StartDraw() {
    ShowStart(m_event.StartDraw(ToGbk(m_controls.ChooserText())));
    Q_EMIT DrawPhaseChanged();
}

void StageDraw::ShowStart(const StartOutcome& outcome) {
    const StageControls& c = m_controls;
    if (outcome.refusal) {
        ShowWarning(*m_context.messageBox, Utf8(*outcome.refusal));
        return;
    }
    if (outcome.exitProgram) {
        if (outcome.message) ShowDrawMessage(*m_context.messageBox, *outcome.message);
        m_context.exitProgram(0);
        return;
    }
    if (outcome.actedAsStop) {
        StopDraw();
        return;
    }
    if (outcome.autoStopMs) {
        if (*outcome.autoStopMs > 0) {
            m_autoStopTimer->start(*outcome.autoStopMs);
        } else {
            m_autoStopTimer->stop();
        }
    }
    if (outcome.closeEffects) {
        // A new draw ends the last one's celebration; what it had to say is superseded.
        m_effectsTimer->stop();
        EndCelebration();
        m_messageAfterCelebration.reset();
    }
    if (outcome.swapButtons) {
        c.startButton->hide();
        c.stopButton->show();
        c.stopButton->setFocus();
        // Winners are booked under the tier the draw started with: no other tier can be picked
        // until the draw has ended.
        c.tierChooser->setEnabled(false);
    }
    if (outcome.message) ShowDrawMessage(*m_context.messageBox, *outcome.message);
    if (outcome.phase != DrawPhase::Rolling) return;

    c.congratulation->clear();
    c.winnerLine->hide();
    m_lastDrawBatch = outcome.winnerLineFactor;
    if (outcome.startMusic) m_context.sound->PlayLoop(m_context.appDir / "wav" / "bjyy.mp3");
    m_layout.PrepareWinnerLine();
    m_nextFrameAt = m_context.clock->Milliseconds();
    NextFrame();
    Q_EMIT DrawRolling();
}

void StageDraw::StopDraw() {
    const StageControls& c = m_controls;
    m_event.StopDraw();
    c.startButton->show();
    c.startButton->setFocus();
    c.stopButton->hide();
    m_context.sound->StopLoop();
    m_autoStopTimer->stop();
    if (m_event.Cycle().Phase() == DrawPhase::Idle) c.tierChooser->setEnabled(true);
    // A rolling draw selects at its next frame; do not make the audience wait for the timer.
    if (m_event.Cycle().Phase() == DrawPhase::Rolling && m_frameTimer->isActive()) {
        m_frameTimer->stop();
        QTimer::singleShot(0, this, &StageDraw::NextFrame);
    }
    Q_EMIT DrawPhaseChanged();
}

void StageDraw::NextFrame() {
    // The final selection comes back with its winners already on disk (or marked as not).
    const EventFrame next = m_event.NextFrame(ToGbk(m_controls.ChooserText()));
    const FrameOutcome& frame = next.frame;
    switch (frame.kind) {
        case FrameKind::None:
            return;
        case FrameKind::Rolling: {
            m_controls.winnerRows->ShowRollingFrame(FromGbk(frame.rollingText));
            m_controls.winnerLine->show();
            m_controls.stopButton->setFocus();
            Q_EMIT RollingFrameShown();
            // Frames keep their own rhythm: the next one is due a roll delay after this one was due,
            // whatever this frame cost.
            const uint32_t now = m_context.clock->Milliseconds();
            m_nextFrameAt += static_cast<uint32_t>(std::max(0, frame.delayMs));
            int32_t wait = static_cast<int32_t>(m_nextFrameAt - now);
            if (wait < 0) {
                m_nextFrameAt = now;
                wait = 0;
            }
            m_frameTimer->start(wait);
            return;
        }
        case FrameKind::Selection:
            // The mark shows with the winners; the box that explains it waits, like any box, until
            // the hall has seen them.
            m_problemAfterCelebration = next.unsaved;
            UpdateUnsavedMark();
            Q_EMIT DrawBooked(static_cast<int>(frame.selection.winners.size()), !next.unsaved.has_value());
            ShowSelection(frame.selection);
            Q_EMIT DrawPhaseChanged();
            return;
        case FrameKind::FrameLimit:
            EndOfDraw(frame.selection.end);
            Q_EMIT DrawPhaseChanged();
            return;
    }
}

void StageDraw::ShowSelection(const SelectionOutcome& selection) {
    const StageControls& c = m_controls;
    c.winnerRows->ShowWinners(FromGbk(selection.displayText));
    if (!selection.winners.empty()) c.winnerLine->show();
    if (selection.progressText) {
        c.progress->setText(FromGbk(*selection.progressText));
        FitProgress(selection.progressWidth);
        SetTextColour(c.progress, TextColour(c.subtitle));
        SetTextColour(c.tierHint, TextColour(c.subtitle));
    }
    if (selection.playEndSound) m_context.sound->PlayOnce(m_context.appDir / "wav" / u8"结束.mp3");
    // A box would cover the winners the hall is looking at: the pool's end is told once the
    // celebration is over.
    m_messageAfterCelebration = selection.message;
    EndOfDraw(selection.end);
}

void StageDraw::EndOfDraw(const DrawEnd& end) {
    const StageControls& c = m_controls;
    c.congratulation->setText(FromGbk(end.congratulation));
    c.congratulation->show();
    c.tierChooser->raise();
    c.startButton->raise();
    c.stopButton->raise();
    c.startButton->setFocus();
    if (end.phase != DrawPhase::Rolling && end.phase != DrawPhase::Armed) c.tierChooser->setEnabled(true);
    if (end.effectsMs) {
        BeginCelebration(std::max(0, *end.effectsMs));
        c.startButton->setFocus();
        m_effectsTimer->start(std::max(0, *end.effectsMs));
        return;
    }
    ShowMessageAfterCelebration();
}

void StageDraw::FinishCelebration() {
    const bool playing = m_effects != nullptr;
    m_effectsTimer->stop();
    EndCelebration();
    if (m_event.FinishCelebration() == DrawPhase::Idle) m_controls.tierChooser->setEnabled(true);
    if (playing) Q_EMIT CelebrationOver();
    Q_EMIT DrawPhaseChanged();
    ShowMessageAfterCelebration();
}

void StageDraw::ShowMessageAfterCelebration() {
    ShowRecordNotice();
    if (m_problemAfterCelebration) {
        const std::optional<SaveProblem> problem = std::move(m_problemAfterCelebration);
        m_problemAfterCelebration.reset();
        ShowUnsaved(problem);
    }
    if (!m_messageAfterCelebration) return;
    const DrawMessage message = *m_messageAfterCelebration;
    m_messageAfterCelebration.reset();
    ShowDrawMessage(*m_context.messageBox, message);
}

void StageDraw::ShowUnsaved(const std::optional<SaveProblem>& problem) {
    UpdateUnsavedMark();
    ShowRecordNotice();
    if (!problem) return;
    const size_t winners = m_event.UnsavedWinners();
    const QString what = winners > 0 ? QStringLiteral("%1位中奖人还没有保存到磁盘").arg(winners)
                                     : QStringLiteral("刚才的操作还没有保存到磁盘");
    ShowWarning(*m_context.messageBox,
                what + QStringLiteral("：") + Utf8(problem->message) +
                    QStringLiteral("\n\n结果仍保存在程序中，腾出磁盘空间或解决问题后会自动保存；"
                                   "退出时也可以另存到其他文件夹（例如U盘）。"));
}

void StageDraw::ShowRecordNotice() {
    if (m_effects != nullptr || m_event.DrawRunning()) return;
    if (const std::optional<std::string> notice = m_event.TakeRecordNotice())
        ShowWarning(*m_context.messageBox, Utf8(*notice));
}

void StageDraw::UpdateCheckCode() {
    if (m_event.HasUnsaved()) return;
    const bool recorded = m_event.OutcomeRecorded();
    const std::string code = recorded ? m_event.HeadCheckCode() : m_event.ListCheckCode();
    QLabel* label = m_controls.checkCode;
    if (code.empty()) {
        label->hide();
    } else {
        label->setText((recorded ? QStringLiteral("校验码 ") : QStringLiteral("名单校验码 ")) +
                       QString::fromStdString(code));
        m_layout.PlaceCheckCode();
        label->show();
    }
    Q_EMIT SavedStateChanged();
}

void StageDraw::UpdateUnsavedMark() {
    // Whatever changed the mark changed what is on disk.
    UpdateCheckCode();
    QLabel* mark = m_controls.unsavedMark;
    if (!m_event.HasUnsaved()) {
        mark->hide();
        m_retrySaveTimer->stop();
        Q_EMIT SavedStateChanged();
        return;
    }
    const size_t winners = m_event.UnsavedWinners();
    mark->setText(winners > 0 ? QStringLiteral("%1位中奖人尚未保存到磁盘").arg(winners)
                              : QStringLiteral("尚有结果未保存到磁盘"));
    // Readable from the operator's seat whatever the background: a dark box, sized to the stage.
    QFont font = mark->font();
    font.setPixelSize(std::max(16, m_controls.window->height() / 36));
    mark->setFont(font);
    mark->adjustSize();
    const int margin = std::max(8, m_controls.window->height() / 120);
    mark->move(std::max(0, m_controls.window->width() - mark->width() - margin), margin);
    mark->show();
    mark->raise();
    if (!m_retrySaveTimer->isActive()) m_retrySaveTimer->start();
    Q_EMIT SavedStateChanged();
}

int StageDraw::AutoStopLeftMs() const {
    if (!m_autoStopTimer->isActive()) return -1;
    // A coarse timer may be given a little more than it was set to; the operator sees the setting.
    return std::clamp(m_autoStopTimer->remainingTime(), 0, m_autoStopTimer->interval());
}

void StageDraw::ShowForfeitBooked(const std::string& progressText) {
    m_controls.progress->setText(FromGbk(progressText));
    m_controls.winnerLine->clear();
    m_controls.congratulation->clear();
}

StageDraw::Held StageDraw::Hold() {
    Held held;
    held.frameDue = m_frameTimer->isActive();
    held.autoStopLeft = m_autoStopTimer->isActive() ? std::max(0, m_autoStopTimer->remainingTime()) : -1;
    m_frameTimer->stop();
    m_autoStopTimer->stop();
    return held;
}

void StageDraw::GoOn(const Held& held) {
    if (held.frameDue) {
        m_nextFrameAt = m_context.clock->Milliseconds();
        m_frameTimer->start(0);
    }
    if (held.autoStopLeft >= 0) m_autoStopTimer->start(held.autoStopLeft);
}

// The fireworks play on a layer of the stage itself: a desktop without a compositor cannot show a
// see-through window above it. The layer lies just under the winners, so every control drawn after
// them (winners, congratulation, buttons, chooser, picture, settings panel) stays on top and
// readable while the sparks burst around them. At most one plays at a time.
void StageDraw::BeginCelebration(int32_t effectsMs) {
    EndCelebration();
    m_effects =
        new EffectsWindow(m_context.clock->Milliseconds(), effectsMs, *m_context.clock, m_controls.window);
    m_effects->stackUnder(m_controls.winnerLine);
    m_effects->show();
}

void StageDraw::EndCelebration() {
    delete m_effects;
    m_effects = nullptr;
}

}  // namespace korvani
