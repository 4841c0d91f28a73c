#pragma once

#include <QWidget>
#include <memory>

#include "draw/NonWinnerList.h"

class QLineEdit;
class QListView;

namespace korvani {

class MessageBox;
class NonWinnerModel;
class SaveAsDialog;

// The entries still in the pool, in a plain-text window of the program's own (caption "未中奖名单"),
// separate from the stage and not modal. Lines can be selected and copied (Ctrl+C, Ctrl+A), found
// (Ctrl+F, then Enter or F3 for the next) and saved (Ctrl+S: GBK with CR LF, or UTF-8 on request).
// Millions of lines show at once: the view only ever draws the lines in sight.
class NonWinnerWindow : public QWidget {
    Q_OBJECT
public:
    NonWinnerWindow(NonWinnerList list, SaveAsDialog& saveAs, MessageBox& messages, QString suggestedFile);
    ~NonWinnerWindow() override;

    const NonWinnerList& List() const { return m_list; }
    QListView* View() const { return m_view; }

    // Opens the find bar with the focus in its field.
    void ShowFindBar();
    // Selects the next line holding `text` after the current one, wrapping at the end; says so
    // when no line holds it. Returns the found row.
    std::optional<size_t> FindNext(const QString& text);
    // Asks where to save and writes the whole list there. Returns true when written.
    bool SaveAs();
    // The selected lines in list order, joined by line ends, as copied.
    QString SelectedText() const;
    void CopySelection() const;

private:
    NonWinnerList m_list;
    SaveAsDialog& m_saveAs;
    MessageBox& m_messages;
    QString m_suggestedFile;
    std::unique_ptr<NonWinnerModel> m_model;
    QListView* m_view = nullptr;
    QWidget* m_findBar = nullptr;
    QLineEdit* m_findText = nullptr;
};

}  // namespace korvani
