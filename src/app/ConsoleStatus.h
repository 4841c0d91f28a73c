#pragma once

#include <QWidget>

class QLabel;

namespace korvani {

class Event;

// What the record and the disk say, on the operator's console: the participant list's check code,
// the code of the record's newest line (the codes `--verify` checks a record against), whether this
// run has recorded an outcome, and any result the disk has not taken, in red until it is saved.
class ConsoleStatus final : public QWidget {
    Q_OBJECT
public:
    ConsoleStatus(Event& event, QWidget* parent);

    // Reads the event again: after anything that changed what is on disk.
    void Refresh();

    QLabel* ListCode() const { return m_listCode; }
    QLabel* RecordCode() const { return m_recordCode; }
    QLabel* SaveState() const { return m_saveState; }
    bool ShowsProblem() const { return m_problemShown; }

private:
    Event& m_event;
    QLabel* m_listCode = nullptr;
    QLabel* m_recordCode = nullptr;
    QLabel* m_saveState = nullptr;
    bool m_problemShown = false;
};

}  // namespace korvani
