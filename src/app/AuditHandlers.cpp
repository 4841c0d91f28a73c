// The audit record as the main window keeps it: the session line at start-up, and the message
// when a line cannot be written. Draw lines are appended with the results of each draw.

#include <QTimer>

#include "app/MainWindow.h"
#include "draw/AuditRecord.h"
#include "platform/Dialogs.h"

namespace korvani {

namespace {

// How often, from a moment after the stage shows, the window looks whether the list's fingerprint is
// ready. The first look starts the fingerprint, so it never competes with the stage's first paint.
constexpr int kSessionPollMs = 200;

}  // namespace

void MainWindow::BeginAuditSession(ResumeChoice resume, size_t listCount, FileFingerprint listFingerprint) {
    SessionFacts facts;
    facts.version = std::string(ProgramVersion());
    facts.listCount = listCount;
    facts.resume = resume;
    if (resume == ResumeChoice::Continued) {
        facts.progressSha256 = Sha256Hex(m_records.ResumedProgress());
        facts.progressLines = SplitProgressLines(m_records.ResumedProgress()).size();
    }
    facts.allowRepeat = m_settings.allowRepeat;
    facts.maskOn = m_settings.maskOn;
    facts.maskFrom = m_settings.maskFrom;
    facts.maskTo = m_settings.maskTo;
    facts.maskText = m_settings.maskText;
    m_audit.BeginSession(std::move(facts), listFingerprint);

    // The fingerprint is taken once the stage shows and the line written as soon as it is known; a
    // draw that comes first writes it before its own line, taking the fingerprint itself if need be.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll, listFingerprint]() mutable {
        listFingerprint.Start();
        if (m_audit.SessionPending() && !m_audit.SessionReady()) return;
        poll->stop();
        poll->deleteLater();
        if (!m_audit.FlushSession()) ShowAuditWriteFailure();
    });
    poll->start(kSessionPollMs);
}

void MainWindow::ShowAuditWriteFailure() {
    m_context.messageBox->Show(
        QStringLiteral("无法写入文件“抽奖审计记录.jsonl”！这一条没有记入审计记录，抽奖照常进行。"),
        QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::Warning, MessageBox::Answer::Ok);
}

void MainWindow::AuditForfeit(std::string_view gbkText) {
    if (!m_audit.AppendForfeit(gbkText)) ShowAuditWriteFailure();
}

void MainWindow::AuditReset() {
    if (!m_audit.AppendReset()) ShowAuditWriteFailure();
}

}  // namespace korvani
