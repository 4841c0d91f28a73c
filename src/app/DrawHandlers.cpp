// The draw as the operator and the audience see it: choosing a tier, Start, the rolling frames,
// Stop, the winners and the end of a draw. The decisions are the draw cycle's; these handlers
// show what it decided.

#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "app/LoadingSplash.h"
#include "app/MainWindow.h"
#include "draw/DrawCycle.h"
#include "draw/SelectTier.h"
#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkText.h"
#include "platform/LocalTime.h"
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

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

void MainWindow::ShowDrawMessage(const DrawMessage& message) {
    m_context.messageBox->Show(Utf8(message.text), Utf8(message.caption), MessageBox::Buttons::Ok,
                               MessageBox::Icon::None, MessageBox::Answer::Ok);
}

QString MainWindow::ChooserText() const {
    return m_tierChooser->currentText();
}

void MainWindow::SelectTier() {
    const TierSelection selection =
        korvani::SelectTier(m_event.State(), m_event.Settings(), ToGbk(ChooserText()));
    if (selection.refusal) {
        ShowDrawMessage(*selection.refusal);
        return;
    }
    m_startButton->setFocus();
    if (selection.progressText) m_progress->setText(FromGbk(*selection.progressText));
    m_winnerLine->hide();
    m_congratulation->hide();
    m_prizeName->setText(FromGbk(selection.prizeName));
    if (selection.pictureTier) {
        const auto file = m_context.appDir / "奖品图片" / (std::to_string(*selection.pictureTier) + ".jpg");
        m_prizePicture->SetPictureBytes(ReadWholeFile(file).value_or(std::string()));
    }
    m_prizePicture->setVisible(m_prizePicture->HasPicture());
    m_prizeName->setVisible(m_prizePicture->HasPicture());
    m_prizePicture->lower();
    // The written width is a minimum: a font grown with the screen needs more.
    m_progress->resize(std::max(selection.progressWidth, m_progress->sizeHint().width()),
                       m_progress->height());
}

bool MainWindow::HandleSpaceKey(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) return false;
    // Holding the bar down must not toggle the draw on every repeat.
    if (event->type() == QEvent::KeyPress && !event->isAutoRepeat() && m_settingsFrame->isHidden())
        StartDraw();
    return true;
}

void MainWindow::StartDraw() {
    const StartOutcome outcome = m_event.StartDraw(ToGbk(ChooserText()));
    if (outcome.refusal) {
        ShowWarning(Utf8(*outcome.refusal));
        return;
    }
    if (outcome.exitProgram) {
        if (outcome.message) ShowDrawMessage(*outcome.message);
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
        m_startButton->hide();
        m_stopButton->show();
        m_stopButton->setFocus();
        // Winners are booked under the tier the draw started with: no other tier can be picked
        // until the draw has ended.
        m_tierChooser->setEnabled(false);
    }
    if (outcome.message) ShowDrawMessage(*outcome.message);
    if (outcome.phase != DrawPhase::Rolling) return;

    m_congratulation->clear();
    m_winnerLine->hide();
    m_lastDrawBatch = outcome.winnerLineFactor;
    if (outcome.startMusic) m_context.sound->PlayLoop(m_context.appDir / "wav" / "bjyy.mp3");
    PrepareWinnerLine();
    m_nextFrameAt = m_context.clock->Milliseconds();
    NextFrame();
}

void MainWindow::StopDraw() {
    m_event.StopDraw();
    m_startButton->show();
    m_startButton->setFocus();
    m_stopButton->hide();
    m_context.sound->StopLoop();
    m_autoStopTimer->stop();
    if (m_event.Cycle().Phase() == DrawPhase::Idle) m_tierChooser->setEnabled(true);
    // A rolling draw selects at its next frame; do not make the audience wait for the timer.
    if (m_event.Cycle().Phase() == DrawPhase::Rolling && m_frameTimer->isActive()) {
        m_frameTimer->stop();
        QTimer::singleShot(0, this, &MainWindow::NextFrame);
    }
}

void MainWindow::NextFrame() {
    // The final selection comes back with its winners already on disk (or marked as not).
    const EventFrame next = m_event.NextFrame(ToGbk(ChooserText()));
    const FrameOutcome& frame = next.frame;
    switch (frame.kind) {
        case FrameKind::None:
            return;
        case FrameKind::Rolling: {
            m_winnerRows->ShowRollingFrame(FromGbk(frame.rollingText));
            m_winnerLine->show();
            m_stopButton->setFocus();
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
            ShowSelection(frame.selection);
            ShowUnsaved(next.unsaved);
            return;
        case FrameKind::FrameLimit:
            EndOfDraw(frame.selection.end);
            return;
    }
}

void MainWindow::ShowSelection(const SelectionOutcome& selection) {
    m_winnerRows->ShowWinners(FromGbk(selection.displayText));
    if (!selection.winners.empty()) m_winnerLine->show();
    if (selection.progressText) {
        m_progress->setText(FromGbk(*selection.progressText));
        m_progress->resize(std::max(selection.progressWidth, m_progress->sizeHint().width()),
                           m_progress->height());
        SetTextColour(m_progress, TextColour(m_subtitle));
        SetTextColour(m_tierHint, TextColour(m_subtitle));
    }
    if (selection.playEndSound) m_context.sound->PlayOnce(m_context.appDir / "wav" / "结束.mp3");
    // A box would cover the winners the hall is looking at: the pool's end is told once the
    // celebration is over.
    m_messageAfterCelebration = selection.message;
    EndOfDraw(selection.end);
}

void MainWindow::EndOfDraw(const DrawEnd& end) {
    m_congratulation->setText(FromGbk(end.congratulation));
    m_congratulation->show();
    m_tierChooser->raise();
    m_startButton->raise();
    m_stopButton->raise();
    m_startButton->setFocus();
    if (end.phase != DrawPhase::Rolling && end.phase != DrawPhase::Armed) m_tierChooser->setEnabled(true);
    if (end.effectsMs) {
        BeginCelebration(std::max(0, *end.effectsMs));
        m_startButton->setFocus();
        m_effectsTimer->start(std::max(0, *end.effectsMs));
        return;
    }
    if (m_messageAfterCelebration) {
        const DrawMessage message = *m_messageAfterCelebration;
        m_messageAfterCelebration.reset();
        ShowDrawMessage(message);
    }
}

void MainWindow::FinishCelebration() {
    m_effectsTimer->stop();
    EndCelebration();
    if (m_event.FinishCelebration() == DrawPhase::Idle) m_tierChooser->setEnabled(true);
    if (m_messageAfterCelebration) {
        const DrawMessage message = *m_messageAfterCelebration;
        m_messageAfterCelebration.reset();
        ShowDrawMessage(message);
    }
}

void MainWindow::ShowWarning(const QString& text) {
    m_context.messageBox->Show(text, QStringLiteral("信息："), MessageBox::Buttons::Ok,
                               MessageBox::Icon::Warning, MessageBox::Answer::Ok);
}

void MainWindow::ShowUnsaved(const std::optional<SaveProblem>& problem) {
    UpdateUnsavedMark();
    if (!problem) return;
    const size_t winners = m_event.UnsavedWinners();
    const QString what = winners > 0 ? QStringLiteral("%1位中奖人还没有保存到磁盘").arg(winners)
                                     : QStringLiteral("刚才的操作还没有保存到磁盘");
    ShowWarning(what + QStringLiteral("：") + Utf8(problem->message) +
                QStringLiteral("\n\n结果仍保存在程序中，腾出磁盘空间或解决问题后会自动保存；"
                               "退出时也可以另存到其他文件夹（例如U盘）。"));
}

void MainWindow::UpdateUnsavedMark() {
    if (!m_event.HasUnsaved()) {
        m_unsavedMark->hide();
        m_retrySaveTimer->stop();
        return;
    }
    const size_t winners = m_event.UnsavedWinners();
    m_unsavedMark->setText(winners > 0 ? QStringLiteral("%1位中奖人尚未保存到磁盘").arg(winners)
                                       : QStringLiteral("尚有结果未保存到磁盘"));
    m_unsavedMark->adjustSize();
    m_unsavedMark->move(std::max(0, width() - m_unsavedMark->width() - 8), 8);
    m_unsavedMark->show();
    m_unsavedMark->raise();
    if (!m_retrySaveTimer->isActive()) m_retrySaveTimer->start();
}

QString MainWindow::MainTitleText() const {
    return m_mainTitle->text();
}

void MainWindow::ShowForfeitBooked(const std::string& progressText) {
    m_progress->setText(FromGbk(progressText));
    m_winnerLine->clear();
    m_congratulation->clear();
}

// The fireworks play on a layer of the stage itself: a desktop without a compositor cannot show a
// see-through window above it. The layer lies just under the winners, so every control drawn after
// them (winners, congratulation, buttons, chooser, picture, settings panel) stays on top and
// readable while the sparks burst around them. At most one plays at a time.
void MainWindow::BeginCelebration(int32_t effectsMs) {
    EndCelebration();
    m_effects = new EffectsWindow(m_context.clock->Milliseconds(), effectsMs, *m_context.clock, this);
    m_effects->stackUnder(m_winnerLine);
    m_effects->show();
}

void MainWindow::EndCelebration() {
    delete m_effects;
    m_effects = nullptr;
}

void MainWindow::OfferResume(LoadingSplash& splash, FileFingerprint listFingerprint) {
    bool continueEarlier = false;
    if (m_event.CanResume()) {
        const MessageBox::Answer answer = m_context.messageBox->Show(
            Utf8(kResumeQuestion), Utf8(kResumeCaption), MessageBox::Buttons::YesNo,
            MessageBox::Icon::Question, MessageBox::Answer::Yes);
        continueEarlier = answer == MessageBox::Answer::Yes;
        if (continueEarlier) {
            splash.show();
            splash.SetStatus(Utf8(kResumeSplashText));
        }
    }
    if (const std::optional<std::string> message =
            m_event.Resume(continueEarlier, std::move(listFingerprint)))
        ShowWarning(Utf8(*message));
    WriteSessionWhenReady();
}

}  // namespace korvani
