/*
 * Shows a list of entries in a window of its own, where it can be searched, copied and saved. The
 * window owns the list and a model that reads from it, and the view asks the model for the rows it
 * needs. The list holds GBK text: what is shown or copied is converted from it, and search text is
 * converted to it. Buttons and shortcuts lead to the same few methods, and the view's current row
 * is the only memory of where a search stands.
 */
#include "stage/NonWinnerWindow.h"

#include <QAbstractListModel>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/Dialogs.h"
#include "platform/FileIo.h"
#include "platform/GbkText.h"
#include "platform/SaveAsDialog.h"
#include "platform/QtPath.h"

namespace korvani {

// The list as rows of a model: each row decoded only when the view draws it.
class NonWinnerModel final : public QAbstractListModel {
public:
    explicit NonWinnerModel(const NonWinnerList& list) : m_list(list) {}

    // A list has no children, so every valid parent has zero rows. The count is capped because Qt
    // numbers rows with int.
    int rowCount(const QModelIndex& parent) const override {
        if (parent.isValid()) return 0;
        return static_cast<int>(std::min<size_t>(m_list.Count(), static_cast<size_t>(INT32_MAX)));
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
        return FromGbk(m_list.EntryAt(static_cast<size_t>(index.row())));
    }

private:
    // A reference and not a copy, so the list has to stay in place for as long as the model lives.
    const NonWinnerList& m_list;
};

// The model is given the member m_list, as the parameter of that type has already been moved from
// by then.
NonWinnerWindow::NonWinnerWindow(NonWinnerList list, SaveAsDialog& saveAs, MessageBox& messages,
                                 QString suggestedFile)
    : QWidget(nullptr, Qt::Window),
      m_list(std::move(list)),
      m_saveAs(saveAs),
      m_messages(messages),
      m_suggestedFile(std::move(suggestedFile)),
      m_model(std::make_unique<NonWinnerModel>(m_list)) {
    setObjectName(QStringLiteral("未中奖名单"));
    setWindowTitle(QStringLiteral("未中奖名单"));
    resize(640, 720);

    m_view = new QListView(this);
    m_view->setObjectName(QStringLiteral("未中奖名单内容"));
    // Every line has the same height, so the view places millions of lines without measuring them.
    m_view->setUniformItemSizes(true);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setModel(m_model.get());

    m_findBar = new QWidget(this);
    m_findText = new QLineEdit(m_findBar);
    m_findText->setObjectName(QStringLiteral("查找内容"));
    auto* findButton = new QPushButton(QStringLiteral("查找下一个"), m_findBar);
    findButton->setObjectName(QStringLiteral("查找下一个"));
    auto* findRow = new QHBoxLayout(m_findBar);
    findRow->setContentsMargins(4, 4, 4, 4);
    findRow->addWidget(new QLabel(QStringLiteral("查找："), m_findBar));
    findRow->addWidget(m_findText, 1);
    findRow->addWidget(findButton);
    m_findBar->hide();

    auto* hint = new QLabel(
        QStringLiteral("共 %1 条　Ctrl+F 查找　Ctrl+S 另存为　Ctrl+C 复制").arg(m_list.Count()), this);
    hint->setObjectName(QStringLiteral("未中奖名单说明"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_findBar);
    layout->addWidget(m_view, 1);
    layout->addWidget(hint);

    // Shared by the Enter key, the button and the find-next shortcut, so all three search for the
    // text now in the find bar, even while it is hidden.
    const auto findNext = [this] { FindNext(m_findText->text()); };
    connect(m_findText, &QLineEdit::returnPressed, this, findNext);
    connect(findButton, &QPushButton::clicked, this, findNext);
    connect(new QShortcut(QKeySequence::Find, this), &QShortcut::activated, this,
            &NonWinnerWindow::ShowFindBar);
    connect(new QShortcut(QKeySequence::FindNext, this), &QShortcut::activated, this, findNext);
    connect(new QShortcut(QKeySequence::Save, this), &QShortcut::activated, this, &NonWinnerWindow::SaveAs);
    connect(new QShortcut(QKeySequence::Copy, this), &QShortcut::activated, this,
            &NonWinnerWindow::CopySelection);
    // Belongs to the find bar, so Escape closes the bar and not the window.
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), m_findBar), &QShortcut::activated, m_findBar,
            &QWidget::hide);
}

// Qt would delete the view as a child only in the QWidget destructor, after m_model is gone.
// Deleting it here also takes it off the window's list of children, so it isn't deleted twice.
NonWinnerWindow::~NonWinnerWindow() {
    // The view goes before the model it shows.
    delete m_view;
}

void NonWinnerWindow::ShowFindBar() {
    m_findBar->show();
    m_findText->setFocus();
    m_findText->selectAll();
}

// Searches downwards and doesn't wrap: from the last row it reports nothing found, even if an
// earlier row matches. An empty text returns without a message.
std::optional<size_t> NonWinnerWindow::FindNext(const QString& text) {
    if (text.isEmpty()) return std::nullopt;
    const QModelIndex current = m_view->currentIndex();
    // Starts below the current row, so repeated calls walk through the matches: with row 4 current
    // the search begins at 5, and with no current row at 0.
    const size_t from = current.isValid() ? static_cast<size_t>(current.row()) + 1 : 0;
    const size_t row = m_list.Find(ToGbk(text), from);
    if (row >= m_list.Count()) {
        m_messages.Show(QStringLiteral("找不到“%1”").arg(text), QStringLiteral("未中奖名单"),
                        MessageBox::Buttons::Ok, MessageBox::Icon::Information, MessageBox::Answer::Ok);
        return std::nullopt;
    }
    const QModelIndex found = m_model->index(static_cast<int>(row));
    // Also sets the starting point of the next search.
    m_view->setCurrentIndex(found);
    m_view->scrollTo(found, QAbstractItemView::PositionAtCenter);
    return row;
}

// Returns false both when the user cancels and when writing fails, but only a failure shows a
// message.
bool NonWinnerWindow::SaveAs() {
    const std::optional<SaveAsChoice> choice = m_saveAs.Choose(this, m_suggestedFile);
    if (!choice || choice->file.isEmpty()) return false;
    const std::filesystem::path path = PathFromQString(choice->file);
    // UTF-8 needs the whole text converted in memory first; otherwise the list's own bytes are
    // written unchanged.
    const bool written = choice->utf8 ? WriteFileAtomic(path, FromGbk(m_list.Text()).toUtf8().toStdString())
                                      : WriteFileAtomic(path, m_list.Text());
    if (!written) {
        m_messages.Show(QStringLiteral("无法保存文件“%1”！").arg(choice->file), QStringLiteral("未中奖名单"),
                        MessageBox::Buttons::Ok, MessageBox::Icon::Warning, MessageBox::Answer::Ok);
    }
    return written;
}

QString NonWinnerWindow::SelectedText() const {
    QModelIndexList rows = m_view->selectionModel()->selectedRows();
    // The selection lists rows in the order they were picked, so they are sorted to copy them in
    // list order: picking 7 and then 2 gives 2, 7.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList lines;
    lines.reserve(rows.size());
    for (const QModelIndex& row : rows) lines << FromGbk(m_list.EntryAt(static_cast<size_t>(row.row())));
    // The newline stands only between lines, so there is none at the end, and an empty selection
    // gives an empty string.
    return lines.join(QLatin1Char('\n'));
}

void NonWinnerWindow::CopySelection() const {
    QApplication::clipboard()->setText(SelectedText());
}

}  // namespace korvani
