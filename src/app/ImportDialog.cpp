/*
 * Shows a table read from the open file and keeps a finished list built from it beside the widgets
 * that shape that list. Loading a sheet replaces table, widgets and list together; a later change
 * to a choice only starts a short timer, whose end rebuilds the list from the table in memory.
 * Both kinds of work go through the reader callback and fill local variables first, so a cancelled
 * run never leaves a half-built list in the members. ShowResult turns the list into text and
 * decides whether the import button is enabled, and accept() relies on that state after settling
 * any rebuild still due.
 */
#include "app/ImportDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "platform/GbkConversion.h"
#include "platform/ListFile.h"

namespace korvani {

namespace {

QString U(const std::string& utf8) {
    return QString::fromStdString(utf8);
}

// The first row's text is added in brackets only while that row counts as a header; otherwise it
// is a participant's data and the column letters stand alone.
QString ColumnCaption(const ListTable& table, uint32_t column, bool header) {
    QString caption = U(ColumnLetters(column));
    const QString name = U(std::string(table.Cell(0, column)));
    if (header && !name.isEmpty()) caption += QStringLiteral("（") + name + QStringLiteral("）");
    return caption;
}

}  // namespace

// Builds and connects the widgets but reads no sheet: table and list stay empty until Load() has
// run.
ImportDialog::ImportDialog(ListFile& file, const QString& fileName, Reader reader, QWidget* parent)
    : QDialog(parent), m_file(file), m_reader(std::move(reader)) {
    setObjectName(QStringLiteral("导入名单"));
    setWindowTitle(QStringLiteral("导入名单"));
    resize(960, 720);

    auto* layout = new QVBoxLayout(this);
    auto* source = new QFormLayout;
    auto* name = new QLabel(fileName, this);
    name->setObjectName(QStringLiteral("导入_文件"));
    name->setTextInteractionFlags(Qt::TextSelectableByMouse);
    source->addRow(QStringLiteral("文件："), name);
    // Both widgets are created for either kind of file, because Load() asks the combo box for its
    // count even for text. The one that does not apply is hidden and left out of the form.
    m_sheet = new QComboBox(this);
    m_sheet->setObjectName(QStringLiteral("导入_工作表"));
    m_encoding = new QLabel(this);
    m_encoding->setObjectName(QStringLiteral("导入_编码"));
    if (m_file.FileKind() == ListFile::Kind::Workbook) {
        // Hidden sheets are listed too, so a position in the combo box is also the sheet's index
        // in the file.
        for (size_t i = 0; i < m_file.SheetNames().size(); ++i) {
            const QString sheetName = U(m_file.SheetNames()[i]);
            m_sheet->addItem(m_file.SheetHidden(i) ? sheetName + QStringLiteral("（隐藏）") : sheetName);
        }
        source->addRow(QStringLiteral("工作表："), m_sheet);
        m_encoding->hide();
    } else {
        m_encoding->setText(U(m_file.EncodingName()));
        source->addRow(QStringLiteral("编码："), m_encoding);
        m_sheet->hide();
    }
    layout->addLayout(source);

    layout->addWidget(new QLabel(QStringLiteral("前%1行预览：").arg(kPreviewRows), this));
    m_preview = new QTableWidget(this);
    m_preview->setObjectName(QStringLiteral("导入_预览"));
    m_preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_preview->setSelectionMode(QAbstractItemView::NoSelection);
    m_preview->horizontalHeader()->setStretchLastSection(true);
    m_preview->verticalHeader()->setDefaultSectionSize(m_preview->fontMetrics().height() + 8);
    layout->addWidget(m_preview, 3);

    auto* choices = new QHBoxLayout;
    auto* columnBox = new QVBoxLayout;
    columnBox->addWidget(new QLabel(QStringLiteral("组成名单的列（勾选；按列表顺序连接）："), this));
    m_columns = new QListWidget(this);
    m_columns->setObjectName(QStringLiteral("导入_列"));
    columnBox->addWidget(m_columns);
    auto* moveButtons = new QHBoxLayout;
    auto* up = new QPushButton(QStringLiteral("上移"), this);
    up->setObjectName(QStringLiteral("导入_上移"));
    auto* down = new QPushButton(QStringLiteral("下移"), this);
    down->setObjectName(QStringLiteral("导入_下移"));
    moveButtons->addWidget(up);
    moveButtons->addWidget(down);
    moveButtons->addStretch();
    columnBox->addLayout(moveButtons);
    choices->addLayout(columnBox, 1);

    auto* options = new QFormLayout;
    m_joiner = new QLineEdit(QStringLiteral(" "), this);
    m_joiner->setObjectName(QStringLiteral("导入_连接符"));
    m_joiner->setToolTip(QStringLiteral("放在各列文字之间，默认是一个空格"));
    options->addRow(QStringLiteral("列之间的连接符（默认一个空格）："), m_joiner);
    m_header = new QCheckBox(QStringLiteral("第一行是标题行（不导入）"), this);
    m_header->setObjectName(QStringLiteral("导入_标题行"));
    options->addRow(m_header);
    m_unique = new QCheckBox(QStringLiteral("去掉重复的名单"), this);
    m_unique->setObjectName(QStringLiteral("导入_去重"));
    options->addRow(m_unique);
    // Gets its text and becomes visible in LoadSheet, once a sheet turns out to have hidden or
    // filtered rows.
    m_hidden = new QCheckBox(this);
    m_hidden->setObjectName(QStringLiteral("导入_隐藏行"));
    m_hidden->hide();
    options->addRow(m_hidden);
    m_sample = new QLabel(this);
    m_sample->setObjectName(QStringLiteral("导入_示例"));
    options->addRow(QStringLiteral("第一条名单："), m_sample);
    m_count = new QLabel(this);
    m_count->setObjectName(QStringLiteral("导入_结果"));
    m_count->setWordWrap(true);
    QFont bold = m_count->font();
    bold.setBold(true);
    m_count->setFont(bold);
    options->addRow(m_count);
    choices->addLayout(options, 2);
    layout->addLayout(choices, 2);

    m_problemCaption = new QLabel(this);
    m_problemCaption->setWordWrap(true);
    m_problemCaption->setStyleSheet(QStringLiteral("color: #b00000;"));
    layout->addWidget(m_problemCaption);
    m_problems = new QPlainTextEdit(this);
    m_problems->setObjectName(QStringLiteral("导入_无法保存"));
    m_problems->setReadOnly(true);
    layout->addWidget(m_problems, 1);

    auto* buttons = new QDialogButtonBox(this);
    m_import = buttons->addButton(QStringLiteral("导入"), QDialogButtonBox::AcceptRole);
    m_import->setObjectName(QStringLiteral("导入_确定"));
    m_import->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("导入_取消"));
    layout->addWidget(buttons);

    // Each start() begins the 150 ms again, so changes at 0, 100 and 200 ms lead to one rebuild at
    // about 350 ms.
    m_recompute = new QTimer(this);
    m_recompute->setSingleShot(true);
    m_recompute->setInterval(150);

    connect(buttons, &QDialogButtonBox::accepted, this, &ImportDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ImportDialog::reject);
    connect(m_recompute, &QTimer::timeout, this, &ImportDialog::Recompute);
    // Connected after the sheets were added: the first addItem moves the current index from -1 to
    // 0, which would otherwise start a read inside the constructor.
    connect(m_sheet, &QComboBox::currentIndexChanged, this, &ImportDialog::SwitchSheet);
    connect(m_columns, &QListWidget::itemChanged, this, &ImportDialog::ScheduleRecompute);
    connect(m_joiner, &QLineEdit::textChanged, this, &ImportDialog::ScheduleRecompute);
    connect(m_unique, &QCheckBox::toggled, this, &ImportDialog::ScheduleRecompute);
    connect(m_hidden, &QCheckBox::toggled, this, &ImportDialog::ScheduleRecompute);
    // The header choice alters more than the list: the preview's first row changes its look and
    // the column captions gain or lose their names, so both are redrawn at once and only the list
    // waits for the timer.
    connect(m_header, &QCheckBox::toggled, this, [this] {
        FillPreview();
        for (int i = 0; i < m_columns->count(); ++i) {
            QListWidgetItem* item = m_columns->item(i);
            const auto column = item->data(Qt::UserRole).toUInt();
            // setText would emit itemChanged, the same signal that a change of check mark sends to
            // ScheduleRecompute.
            QSignalBlocker block(m_columns);
            item->setText(ColumnCaption(m_table, column, m_header->isChecked()));
        }
        ScheduleRecompute();
    });
    connect(up, &QPushButton::clicked, this, [this] { MoveColumn(-1); });
    connect(down, &QPushButton::clicked, this, [this] { MoveColumn(1); });
}

ImportDialog::~ImportDialog() = default;

// Skips leading hidden sheets but stops at the last one, so with three sheets all hidden it opens
// index 2. For text the combo box is empty and the index stays 0.
bool ImportDialog::Load() {
    // The first sheet a person sees, as the workbook opens.
    int first = 0;
    while (first + 1 < m_sheet->count() && m_file.SheetHidden(static_cast<size_t>(first))) ++first;
    {
        // Without the block the index change would call SwitchSheet, and the sheet would be read
        // here and again below.
        QSignalBlocker block(m_sheet);
        m_sheet->setCurrentIndex(first);
    }
    return LoadSheet(first);
}

void ImportDialog::SwitchSheet(int index) {
    if (LoadSheet(index)) return;
    // Cancelled: the sheet shown before stays, with its list.
    QSignalBlocker block(m_sheet);
    // Only the combo box has to go back, since LoadSheet changes no member before its reading is
    // done. Unblocked, this would read the old sheet once more.
    m_sheet->setCurrentIndex(m_sheetShown);
}

// Works on locals and moves them into the members only after the reader reports success. The
// joiner and the repeats choice carry over from the widgets; columns, header and hidden rows start
// afresh.
bool ImportDialog::LoadSheet(int index) {
    // The sheet is read and its list built in one go, with the choices a fresh sheet starts with.
    ListTable table;
    ImportedList result;
    std::vector<uint32_t> columns;
    bool read = false;
    bool header = false;
    ImportChoice choice;
    // Widget values are taken before the work starts, because the work runs off the window's
    // thread and must not touch widgets.
    choice.joiner = m_joiner->text().toStdString();
    choice.dropRepeats = m_unique->isChecked();
    // During Load() the dialog is not visible yet, so the progress window is given the dialog's
    // parent instead.
    const bool done = m_reader(isVisible() ? this : parentWidget(), QStringLiteral("正在读取名单，请稍候…"),
                               [&](const ReadProgress& progress) {
                                   read =
                                       m_file.Read(static_cast<size_t>(std::max(0, index)), table, progress);
                                   // A stopped read leaves no complete table, so guessing the
                                   // header and building a list from it are skipped.
                                   if (m_file.Stopped()) return;
                                   header = GuessHeaderRow(table);
                                   columns = AllColumns(table);
                                   choice.columns = columns;
                                   choice.headerRow = header;
                                   result = BuildImportedList(table, choice, progress);
                               });
    // Distinct from `read`: a cancelled run ends here, while a run that finished with a read error
    // goes on, and the dialog shows that error in place of a count.
    if (!done) return false;

    m_sheetShown = index;
    m_table = std::move(table);
    m_loadError = read ? QString() : U(m_file.Error());
    {
        // Unblocked, the header's handler would caption the previous sheet's column items from the
        // new table, and both boxes would schedule a rebuild of a list that is already built.
        QSignalBlocker block(m_header);
        m_header->setChecked(header);
        QSignalBlocker blockHidden(m_hidden);
        m_hidden->setChecked(false);
    }
    // The filtered rows are counted within the total: 3 hidden and 5 filtered rows are shown as 8,
    // of which 5 filtered.
    const size_t hidden = m_table.HiddenRowCount() + m_table.FilteredRowCount();
    m_hidden->setText(QStringLiteral("也导入隐藏的行（%1行，含被筛选隐藏的%2行）")
                          .arg(hidden)
                          .arg(m_table.FilteredRowCount()));
    m_hidden->setVisible(hidden > 0);
    // Runs after the header box is set, since the preview and the column captions both read its
    // state.
    FillPreview();
    FillColumns(columns);
    // A change made just before the switch may still have the timer running; the new list already
    // includes the joiner and repeats choice, so that rebuild is dropped.
    m_recompute->stop();
    m_result = std::move(result);
    m_resultStale = false;
    ShowResult();
    return true;
}

// Limits only what is displayed: a table of 5000 rows and 100 columns shows 20 by 64, while the
// list is built from the whole table.
void ImportDialog::FillPreview() {
    const int rows = static_cast<int>(std::min<size_t>(m_table.RowCount(), kPreviewRows));
    const int columns = static_cast<int>(std::min<uint32_t>(m_table.ColumnCount(), 64));
    m_preview->clear();
    m_preview->setRowCount(rows);
    m_preview->setColumnCount(columns);
    QStringList captions;
    for (int c = 0; c < columns; ++c) captions << U(ColumnLetters(static_cast<uint32_t>(c)));
    m_preview->setHorizontalHeaderLabels(captions);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            auto* item = new QTableWidgetItem(
                U(std::string(m_table.Cell(static_cast<size_t>(r), static_cast<uint32_t>(c)))));
            // A header row stays in the preview, bold on grey, although it is left out of the
            // import.
            if (r == 0 && m_header->isChecked()) {
                QFont font = item->font();
                font.setBold(true);
                item->setFont(font);
                item->setBackground(QColor(230, 230, 230));
            }
            m_preview->setItem(r, c, item);
        }
    }
    m_preview->resizeColumnsToContents();
    // Narrows columns after they were fitted to their contents, so that one long cell cannot push
    // the others out of view.
    for (int c = 0; c < columns; ++c) m_preview->setColumnWidth(c, std::min(m_preview->columnWidth(c), 320));
}

// Each item carries its table column number as user data. Its place in the list gives the joining
// order, so the number still finds the right column after moves.
void ImportDialog::FillColumns(const std::vector<uint32_t>& columns) {
    QSignalBlocker block(m_columns);
    m_columns->clear();
    for (const uint32_t column : columns) {
        auto* item = new QListWidgetItem(ColumnCaption(m_table, column, m_header->isChecked()), m_columns);
        item->setData(Qt::UserRole, column);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    // Gives the move buttons a row to act on from the start.
    if (m_columns->count() > 0) m_columns->setCurrentRow(0);
}

// Does nothing without a current row or when the step would leave the list.
void ImportDialog::MoveColumn(int step) {
    const int row = m_columns->currentRow();
    const int target = row + step;
    if (row < 0 || target < 0 || target >= m_columns->count()) return;
    {
        QSignalBlocker block(m_columns);
        // takeItem hands the item over and insertItem gives it back, so check mark and column
        // number travel along. The target holds in both directions: moving A down in A, B, C
        // leaves B, C, and inserting at 1 gives B, A, C.
        QListWidgetItem* item = m_columns->takeItem(row);
        m_columns->insertItem(target, item);
        m_columns->setCurrentRow(target);
    }
    ScheduleRecompute();
}

// Columns come out in list order, not table order: column 2 moved above column 0, both checked,
// gives {2, 0}. With nothing checked the columns are empty.
ImportChoice ImportDialog::Choice() const {
    ImportChoice choice;
    for (int i = 0; i < m_columns->count(); ++i) {
        const QListWidgetItem* item = m_columns->item(i);
        if (item->checkState() == Qt::Checked) choice.columns.push_back(item->data(Qt::UserRole).toUInt());
    }
    choice.joiner = m_joiner->text().toStdString();
    choice.headerRow = m_header->isChecked();
    choice.dropRepeats = m_unique->isChecked();
    choice.includeHidden = m_hidden->isChecked();
    return choice;
}

void ImportDialog::ScheduleRecompute() {
    m_recompute->start();
}

bool ImportDialog::Recompute() {
    // A direct call from accept() can come while the timer runs; stopping it prevents a second
    // rebuild of the same choices.
    m_recompute->stop();
    const ImportChoice choice = Choice();
    ImportedList result;
    const bool done = m_reader(
        isVisible() ? this : parentWidget(), QStringLiteral("正在生成名单，请稍候…"),
        [&](const ReadProgress& progress) { result = BuildImportedList(m_table, choice, progress); });
    if (!done) {
        // The previous list is still in m_result but no longer matches the choices; this flag
        // makes accept() build again before closing.
        m_resultStale = true;
        m_count->setText(QStringLiteral("已取消生成名单。按“导入”或更改选项时重新生成。"));
        m_sample->clear();
        // An earlier result may have disabled the button, and pressing it is one way to retry the
        // cancelled build.
        m_import->setEnabled(true);
        return false;
    }
    m_result = std::move(result);
    m_resultStale = false;
    ShowResult();
    return true;
}

void ImportDialog::ShowResult() {
    // A read error goes first, as a list built after a failed read says nothing about the cause.
    const QString error = !m_loadError.isEmpty() ? m_loadError : U(m_result.error);
    if (!error.isEmpty()) {
        m_count->setText(error);
        m_sample->clear();
    } else {
        QString count = QStringLiteral("将导入 %1 条名单").arg(m_result.entryCount);
        QStringList details;
        if (m_result.repeatsDropped > 0)
            details << QStringLiteral("去掉重复 %1 条").arg(m_result.repeatsDropped);
        if (m_result.emptyRows > 0) details << QStringLiteral("空行 %1 行").arg(m_result.emptyRows);
        if (m_result.unencodableCount > 0)
            details << QStringLiteral("跳过无法保存的 %1 行").arg(m_result.unencodableCount);
        for (const std::string& note : ReadingNotes(m_table, m_result)) details << U(note);
        if (!details.isEmpty())
            count += QStringLiteral("（") + details.join(QStringLiteral("，")) + QStringLiteral("）");
        m_count->setText(count);
        // The list is held as GBK bytes with CRLF line ends, so the sample is decoded from what
        // would be imported: for "张三\r\n李四\r\n" the end is found at byte 4 and those four bytes
        // are shown.
        const size_t lineEnd = m_result.fileBytes.find("\r\n");
        GbkDecoder decoder;
        m_sample->setText(lineEnd == std::string::npos
                              ? QString()
                              : U(decoder.ToUtf8(std::string_view(m_result.fileBytes).substr(0, lineEnd))));
    }

    const bool problems = m_result.unencodableCount > 0;
    m_problemCaption->setVisible(problems);
    m_problems->setVisible(problems);
    if (problems) {
        m_problemCaption->setText(
            QStringLiteral("以下 %1 行含有GBK无法保存的字符（生僻字、表情符号等），名单文件存不下它们。"
                           "可以跳过这些行导入其余名单，或者取消后修改文件：")
                .arg(m_result.unencodableCount));
        QStringList lines;
        for (const UnencodableRow& row : m_result.unencodable) {
            QStringList characters;
            for (const char32_t c : row.characters) characters << U(DescribeCharacter(c));
            // Both texts go in through one arg call, so a "%3" inside the row's own text is not
            // replaced by the characters.
            lines << QStringLiteral("第%1行：%2 —— %3")
                         .arg(row.row)
                         .arg(U(row.text), characters.join(QStringLiteral("、")));
        }
        // The listed rows can be fewer than the count: with 1200 counted and 1000 listed, the last
        // line speaks of 200 more.
        if (m_result.unencodableCount > m_result.unencodable.size())
            lines << QStringLiteral("……另有 %1 行")
                         .arg(m_result.unencodableCount - m_result.unencodable.size());
        m_problems->setPlainText(lines.join(QLatin1Char('\n')));
    } else {
        m_problems->clear();
    }
    m_import->setText(problems ? QStringLiteral("跳过这些行并导入") : QStringLiteral("导入"));
    // Unencodable rows alone do not block the import; an error or a list without entries does.
    m_import->setEnabled(error.isEmpty() && m_result.entryCount > 0);
}

// Pressing import within 150 ms of a change would otherwise hand over the list from before it, so
// a pending or cancelled rebuild runs first. If that is cancelled, the dialog stays open.
void ImportDialog::accept() {
    if ((m_recompute->isActive() || m_resultStale) && !Recompute()) return;
    // Checked after the rebuild, which may have ended in an error or no entries and disabled the
    // button.
    if (!m_import->isEnabled()) return;
    QDialog::accept();
}

}  // namespace korvani
