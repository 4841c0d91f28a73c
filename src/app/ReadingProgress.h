#pragma once

#include <QDialog>
#include <atomic>
#include <cstdint>
#include <functional>

#include "draw/ReadProgress.h"

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;

namespace korvani {

struct AppContext;

// The small modal window in front of a reading done on a worker thread: what is being done, a
// progress bar (a busy bar while the total is unknown) and 取消. Closing the window cancels too;
// either way it stays up until the worker has really stopped.
class ReadingProgressDialog final : public QDialog {
    Q_OBJECT
public:
    explicit ReadingProgressDialog(const QString& status, QWidget* parent = nullptr);
    ~ReadingProgressDialog() override;

    // From the worker: how far it has come. False once the reading is to stop.
    bool Report(uint64_t done, uint64_t total);
    // What 取消 does.
    void Cancel();
    bool CancelRequested() const { return m_cancel.load(); }
    // The worker has ended: the window closes.
    void Finish();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Refresh();

    std::atomic<bool> m_cancel{false};
    std::atomic<uint64_t> m_done{0};
    std::atomic<uint64_t> m_total{0};
    bool m_finished = false;
    QLabel* m_status = nullptr;
    QProgressBar* m_bar = nullptr;
    QPushButton* m_cancelButton = nullptr;
    QTimer* m_refresh = nullptr;
};

enum class ReadingOutcome { Done, Cancelled, Failed };

// Runs `work` on a worker thread behind a ReadingProgressDialog, so that the windows behind keep
// painting, and returns once the work has ended. `work` is given the progress to report to and to
// stop at. Cancelled when the operator cancelled, whatever the work did meanwhile; Failed when the
// work threw (out of memory among others), which is told through the context's message box under
// `caption`.
ReadingOutcome RunReading(const AppContext& context, QWidget* parent, const QString& status,
                          const QString& caption, const std::function<void(const ReadProgress&)>& work);

}  // namespace korvani
