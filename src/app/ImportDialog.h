#pragma once

#include <QDialog>
#include <memory>

#include "draw/ListImport.h"
#include "draw/ListTable.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;

namespace korvani {

class ListFile;

// The import of a participant list: a preview of the file's first rows, the columns that make an
// entry and their order, the text between them, whether the first row is a header and whether
// repeats are dropped, and how many entries result. Rows that GBK cannot hold are listed; the
// operator then imports without them or cancels. The dialog only decides; the caller writes.
class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    // `file` is open; its first sheet (or its text) is read at once.
    ImportDialog(ListFile& file, const QString& fileName, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // The list as the present choices make it.
    const ImportedList& Result() const { return m_result; }
    ImportChoice Choice() const;
    // Builds the list from the present choices now (changes otherwise rebuild it a moment later,
    // so typing a joiner into a list of millions stays smooth).
    void Recompute();

    static constexpr int kPreviewRows = 20;

    void accept() override;

private:
    void LoadSheet(int index);
    void FillPreview();
    void FillColumns();
    void MoveColumn(int step);
    void ScheduleRecompute();

    ListFile& m_file;
    ListTable m_table;
    ImportedList m_result;
    QString m_loadError;

    QComboBox* m_sheet = nullptr;
    QLabel* m_encoding = nullptr;
    QTableWidget* m_preview = nullptr;
    QListWidget* m_columns = nullptr;
    QLineEdit* m_joiner = nullptr;
    QCheckBox* m_header = nullptr;
    QCheckBox* m_unique = nullptr;
    QCheckBox* m_hidden = nullptr;
    QLabel* m_sample = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_problemCaption = nullptr;
    QPlainTextEdit* m_problems = nullptr;
    QPushButton* m_import = nullptr;
    QTimer* m_recompute = nullptr;
};

}  // namespace korvani
