/*
 * Runs a piece of work on its own thread while a modal window shows how far it has come. The two
 * threads meet in three atomics: the worker stores its position and total, a timer on the window's
 * side reads them, and the cancel flag goes back as the return value of Report. Cancelling is thus
 * a request that the work has to honour. The window closes when the thread's finished signal
 * arrives, and the outcome is decided only after the thread has been waited for.
 */
#include "app/ReadingProgress.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <exception>
#include <memory>
#include <new>

#include "app/AppContext.h"
#include "app/ModalDialog.h"
#include "platform/Dialogs.h"

namespace korvani {

ReadingProgressDialog::ReadingProgressDialog(const QString& status, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("读取进度"));
    setWindowTitle(QStringLiteral("读取名单"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    m_status = new QLabel(status, this);
    m_status->setObjectName(QStringLiteral("读取_说明"));
    layout->addWidget(m_status);
    m_bar = new QProgressBar(this);
    m_bar->setObjectName(QStringLiteral("读取_进度"));
    m_bar->setRange(0, 0);
    m_bar->setMinimumWidth(360);
    layout->addWidget(m_bar);
    auto* buttons = new QDialogButtonBox(this);
    m_cancelButton = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    m_cancelButton->setObjectName(QStringLiteral("读取_取消"));
    layout->addWidget(buttons);
    connect(m_cancelButton, &QPushButton::clicked, this, &ReadingProgressDialog::Cancel);

    // The bar is polled ten times a second because widgets may be touched only from the GUI
    // thread, and the worker may report far more often than is worth painting.
    m_refresh = new QTimer(this);
    m_refresh->setInterval(100);
    connect(m_refresh, &QTimer::timeout, this, &ReadingProgressDialog::Refresh);
    m_refresh->start();
}

ReadingProgressDialog::~ReadingProgressDialog() = default;

bool ReadingProgressDialog::Report(uint64_t done, uint64_t total) {
    m_total.store(total);
    m_done.store(done);
    return !m_cancel.load();
}

// Only raises the flag; the worker learns of it at its next Report. The exchange makes repeated
// calls harmless.
void ReadingProgressDialog::Cancel() {
    if (m_cancel.exchange(true)) return;
    m_status->setText(QStringLiteral("正在取消…"));
    m_cancelButton->setEnabled(false);
}

// QDialog's own reject() is not called, as it would take the window away while the worker still
// runs.
void ReadingProgressDialog::reject() {
    // Closed by Esc or the title bar: the reading stops first; the window goes when it has.
    Cancel();
}

// An invisible window cannot be closed yet, so m_finished keeps the fact for showEvent, which
// calls this again.
void ReadingProgressDialog::Finish() {
    m_finished = true;
    m_refresh->stop();
    if (isVisible()) done(m_cancel.load() ? QDialog::Rejected : QDialog::Accepted);
}

void ReadingProgressDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The work may have ended before the window came up.
    if (m_finished) QTimer::singleShot(0, this, &ReadingProgressDialog::Finish);
}

void ReadingProgressDialog::Refresh() {
    const uint64_t total = m_total.load();
    if (total == 0) {
        m_bar->setRange(0, 0);
        return;
    }
    constexpr int kSteps = 1000;
    m_bar->setRange(0, kSteps);
    // The two atomics are read separately, so the position may be newer than the total; the clamp
    // keeps the bar within its range.
    const uint64_t done = std::min(m_done.load(), total);
    // Multiplied before dividing, or the integer division would give 0 until the end: 3000 of 4000
    // gives 750 steps of 1000.
    m_bar->setValue(static_cast<int>(done * kSteps / total));
}

ReadingOutcome RunReading(const AppContext& context, QWidget* parent, const QString& status,
                          const QString& caption, const std::function<void(const ReadProgress&)>& work) {
    ReadingProgressDialog dialog(status, parent);
    QString failure;
    const ReadProgress progress = [&dialog](uint64_t done, uint64_t total) {
        return dialog.Report(done, total);
    };
    // The worker uses this function's locals by reference, so the function must not return before
    // wait(). That wait also makes it sound to read failure afterwards without a lock.
    std::unique_ptr<QThread> worker(QThread::create([&work, &progress, &failure] {
        // Nothing thrown on the worker may end the program: it is reported instead.
        try {
            work(progress);
        } catch (const std::bad_alloc&) {
            failure = QStringLiteral("内存不足，无法读完这个文件。名单过大或者文件被恶意构造，没有读取。");
        } catch (const std::exception& error) {
            failure = QStringLiteral("读取名单时出错，没有读取：") + QString::fromUtf8(error.what());
        } catch (...) {
            failure = QStringLiteral("读取名单时出错，没有读取。");
        }
    }));
    // Connected before the start so that a very short run is not missed. The signal comes from the
    // worker and is queued to the dialog's thread, which is why m_finished need not be atomic.
    QObject::connect(worker.get(), &QThread::finished, &dialog, &ReadingProgressDialog::Finish);
    worker->start();
    RunModalDialog(context, dialog, {});
    // The window only closes once the work has ended; a test's runner may come back sooner.
    worker->wait();
    // Tested before failure: a cancelled reading that also threw shows no error.
    if (dialog.CancelRequested()) return ReadingOutcome::Cancelled;
    if (!failure.isEmpty()) {
        context.messageBox->Show(failure, caption, MessageBox::Buttons::Ok, MessageBox::Icon::Warning,
                                 MessageBox::Answer::Ok);
        return ReadingOutcome::Failed;
    }
    return ReadingOutcome::Done;
}

}  // namespace korvani
