#pragma once

#include <QObject>

class QWidget;

namespace korvani {

class Event;
struct AppContext;

// "导入名单…" and "导出为Excel…" of the stage's menu: a new participant list from a spreadsheet or
// text file, and the winners as a workbook.
class ImportCommands final : public QObject {
    Q_OBJECT
public:
    ImportCommands(Event& event, const AppContext& context, QWidget* window);

    void ImportParticipantList();
    void ExportWinnersToExcel();

Q_SIGNALS:
    // The import dialog is up and takes input.
    void DialogShown(const QString& title);
    // A new list is in place; `entries` is how many participants the draw has now.
    void ListImported(qsizetype entries);

private:
    Event& m_event;
    const AppContext& m_context;
    QWidget* m_window;  // the import dialog's parent
};

}  // namespace korvani
