#pragma once

class QWidget;

namespace korvani {

class Event;
struct AppContext;

// "导入名单…" and "导出为Excel…" of the stage's menu: a new participant list from a spreadsheet or
// text file, and the winners as a workbook.
class ImportCommands {
public:
    ImportCommands(Event& event, const AppContext& context, QWidget* window);

    void ImportParticipantList();
    void ExportWinnersToExcel();

private:
    Event& m_event;
    const AppContext& m_context;
    QWidget* m_window;  // the import dialog's parent
};

}  // namespace korvani
