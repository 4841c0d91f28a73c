#pragma once

#include <QWidget>
#include <string>

class QLabel;
class QLineEdit;
class QListWidget;
class QTableWidget;

namespace korvani {

class Event;

// The outcome of the event on the operator's console: every tier's progress, the pool that is
// left, the last draw's winners and the results log as the results viewer reads it, searchable.
// All of it is read from the event when something was booked, never from the stage's labels.
class ConsoleOutcome final : public QWidget {
    Q_OBJECT
public:
    ConsoleOutcome(Event& event, QWidget* parent);

    // A draw has booked `winners` winners: they are the last draw's.
    void DrawBooked(int winners);
    // Reads the event again: after a booking, a forfeit, an import, a reset or new settings.
    void Refresh();

    QTableWidget* ProgressTable() const { return m_progress; }
    QLabel* PoolLabel() const { return m_pool; }
    QListWidget* LastDraw() const { return m_lastDraw; }
    QListWidget* Results() const { return m_results; }
    QLineEdit* Search() const { return m_search; }

private:
    void ShowProgress();
    void ShowResults();
    void ApplyFilter();

    Event& m_event;
    size_t m_lastDrawWinners = 0;
    std::string m_shownResults;  // the log text the list shows
    QTableWidget* m_progress = nullptr;
    QLabel* m_pool = nullptr;
    QLabel* m_lastDrawTitle = nullptr;
    QListWidget* m_lastDraw = nullptr;
    QListWidget* m_results = nullptr;
    QLineEdit* m_search = nullptr;
};

}  // namespace korvani
