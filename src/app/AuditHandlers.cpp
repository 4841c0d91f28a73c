// The session line of the audit record: written as soon as the list's fingerprint is known.

#include <QTimer>

#include "app/MainWindow.h"
#include "platform/Dialogs.h"

namespace korvani {

namespace {

// How often, from a moment after the stage shows, the window looks whether the list's fingerprint is
// ready. The first look starts the fingerprint, so it never competes with the stage's first paint.
constexpr int kSessionPollMs = 200;

}  // namespace

void MainWindow::WriteSessionWhenReady() {
    // A draw that comes first writes the session line before its own, taking the fingerprint itself
    // if need be.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [this, poll] {
        m_event.StartFingerprint();
        if (m_event.Audit().SessionPending() && !m_event.SessionReady()) return;
        poll->stop();
        poll->deleteLater();
        if (!m_event.FlushSession()) {
            ShowWarning(QString::fromStdString(DescribeFileError(LastFileError(), kAuditRecordFileName)) +
                        QStringLiteral(
                            "\n\n审计记录写不进去时，抽到的中奖人也无法保存。请先解决这个问题再开始抽奖。"));
        }
    });
    poll->start(kSessionPollMs);
}

}  // namespace korvani
