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
    const TierSelection selection = korvani::SelectTier(m_drawState, m_settings, ToGbk(ChooserText()));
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
    m_progress->resize(std::max(selection.progressWidth, m_progress->sizeHint().width()), m_progress->height());
}

bool MainWindow::HandleSpaceKey(QKeyEvent* event) {
    if (event->key() != Qt::Key_Space || event->modifiers() != Qt::NoModifier) return false;
    // Holding the bar down must not toggle the draw on every repeat.
    if (event->type() == QEvent::KeyPress && !event->isAutoRepeat() && m_settingsFrame->isHidden())
        StartDraw();
    return true;
}

void MainWindow::StartDraw() {
    const StartOutcome outcome = m_cycle->Start(ToGbk(ChooserText()));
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
        m_effectsTimer->stop();
        EndCelebration();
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
    m_cycle->Stop();
    m_startButton->show();
    m_startButton->setFocus();
    m_stopButton->hide();
    m_context.sound->StopLoop();
    m_autoStopTimer->stop();
    if (m_cycle->Phase() == DrawPhase::Idle) m_tierChooser->setEnabled(true);
    // A rolling draw selects at its next frame; do not make the audience wait for the timer.
    if (m_cycle->Phase() == DrawPhase::Rolling && m_frameTimer->isActive()) {
        m_frameTimer->stop();
        QTimer::singleShot(0, this, &MainWindow::NextFrame);
    }
}

void MainWindow::NextFrame() {
    FrameOutcome frame = m_cycle->NextFrame(ToGbk(ChooserText()));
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
    if (selection.message) ShowDrawMessage(*selection.message);
    if (selection.playEndSound) m_context.sound->PlayOnce(m_context.appDir / "wav" / "结束.mp3");
    EndOfDraw(selection.end);
}

void MainWindow::EndOfDraw(const DrawEnd& end) {
    m_congratulation->setText(FromGbk(end.congratulation));
    m_congratulation->show();
    WriteDrawFiles();
    m_tierChooser->raise();
    m_startButton->raise();
    m_stopButton->raise();
    m_startButton->setFocus();
    if (end.phase != DrawPhase::Rolling && end.phase != DrawPhase::Armed) m_tierChooser->setEnabled(true);
    if (end.effectsMs) {
        BeginCelebration(std::max(0, *end.effectsMs));
        m_startButton->setFocus();
        m_effectsTimer->start(std::max(0, *end.effectsMs));
    }
}

void MainWindow::WriteDrawFiles() {
    // The audit line is on disk before the results: a winner the results file names is in the record.
    if (const std::optional<DrawFacts> facts = m_cycle->TakeDrawFacts()) {
        if (!m_audit.AppendDraw(*facts)) ShowAuditWriteFailure();
    }
    // The results, the progress and the counts reach the disk together, so a crash never leaves a
    // winner in one file and not in another. A file that cannot be written is named to the
    // operator; the winners stay on the stage and in memory, and reach the disk with the next write.
    const DrawRecords::CommitOutcome written =
        m_records.CommitDrawFiles(m_context.appDir, m_config, m_drawState);
    if (written.resultsFailed) {
        m_context.messageBox->Show(
            QStringLiteral("无法写入文件“抽奖结果.txt”！中奖结果仍保存在程序中，下次写入时会一并保存。"),
            QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::Warning,
            MessageBox::Answer::Ok);
    }
    if (written.progressFailed) {
        m_context.messageBox->Show(
            QStringLiteral("无法写入文件“进度.a”！中奖进度仍保存在程序中，下次写入时会一并保存。"),
            QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::Warning,
            MessageBox::Answer::Ok);
    }
}

void MainWindow::FinishCelebration() {
    m_effectsTimer->stop();
    EndCelebration();
    if (m_cycle->FinishCelebration() == DrawPhase::Idle) m_tierChooser->setEnabled(true);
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

ResumeChoice MainWindow::OfferResume(LoadingSplash& splash) {
    if (ProgressFileExists(m_context.appDir)) {
        const MessageBox::Answer answer = m_context.messageBox->Show(
            Utf8(kResumeQuestion), Utf8(kResumeCaption), MessageBox::Buttons::YesNo,
            MessageBox::Icon::Question, MessageBox::Answer::Yes);
        if (answer == MessageBox::Answer::Yes) {
            splash.show();
            splash.SetStatus(Utf8(kResumeSplashText));
            m_records.ResumeFromDisk(m_context.appDir, m_config, m_drawState, m_pool, m_settings.allowRepeat);
            return ResumeChoice::Continued;
        }
    }
    // A fresh run: the results it did not write are copied aside before its first draw replaces them.
    m_records.KeepEarlierResults(m_context.appDir,
                                 m_context.localTime ? m_context.localTime() : CurrentLocalDateTime());
    return ProgressFileExists(m_context.appDir) ? ResumeChoice::StartedAfresh : ResumeChoice::NothingToResume;
}

}  // namespace korvani
