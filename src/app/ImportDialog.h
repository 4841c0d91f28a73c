#pragma once

#include <QDialog>
#include <functional>
#include <memory>

#include "draw/ListImport.h"
#include "draw/ListTable.h"
#include "draw/ReadProgress.h"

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
// Reading a sheet and building the list run through `reader`, off the window's thread.
class ImportDialog final : public QDialog {
    Q_OBJECT
public:
    // Runs `work` behind a progress window with the status text; true when it ran to its end, false
    // when it was cancelled or failed (the failure already told).
    using Reader = std::function<bool(QWidget* parent, const QString& status,
                                      const std::function<void(const ReadProgress&)>& work)>;

    // `file` is open.
    ImportDialog(ListFile& file, const QString& fileName, Reader reader, QWidget* parent = nullptr);
    ~ImportDialog() override;

    // Reads the first sheet a person sees (or the text) and builds the list from it. False when
    // that was cancelled or failed: the dialog is then not to be shown.
    bool Load();

    // The list as the present choices make it.
    const ImportedList& Result() const { return m_result; }
    ImportChoice Choice() const;
    // Builds the list from the present choices now (changes otherwise rebuild it a moment later,
    // so typing a joiner into a list of millions stays smooth). False when cancelled or failed: the
    // list is then built again before it is taken.
    bool Recompute();

    static constexpr int kPreviewRows = 20;

    void accept() override;

private:
    bool LoadSheet(int index);
    void SwitchSheet(int index);
    void ShowResult();
    void FillPreview();
    void FillColumns(const std::vector<uint32_t>& columns);
    void MoveColumn(int step);
    void ScheduleRecompute();

    ListFile& m_file;
    Reader m_reader;
    ListTable m_table;
    ImportedList m_result;
    bool m_resultStale = false;  // the last building was cancelled: m_result is not the choices'
    QString m_loadError;
    int m_sheetShown = 0;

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
