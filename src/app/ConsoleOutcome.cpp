/*
 * Shows the event's outcome in three stacked panels: progress by tier with the remaining pool, the
 * last draw's winners, and the results log with a search field. Refresh rereads the event and
 * fills all three; DrawBooked first notes how many winners the draw had, since that number decides
 * how many of the log's winners count as the last draw's. The log list is refilled only when its
 * text has changed, while a change in the search field just hides or shows the lines already
 * there.
 */
#include "app/ConsoleOutcome.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "draw/Event.h"
#include "draw/TierProgress.h"
#include "platform/GbkText.h"

namespace korvani {

namespace {

QLabel* Caption(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QTableWidgetItem* Cell(const QString& text, Qt::Alignment alignment = Qt::AlignCenter) {
    auto* item = new QTableWidgetItem(text);
    // The default AlignCenter already centres both ways; the added flag matters for cells passed
    // AlignLeft, which would otherwise lose their vertical centring.
    item->setTextAlignment(alignment | Qt::AlignVCenter);
    // Leaves out Qt::ItemIsEditable, so the cell is read-only whatever the table's edit triggers
    // are.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return item;
}

// The lines of the results log as the viewer shows them.
QStringList LogLines(const std::string& gbk) {
    // Handles both line endings: "A\r\n\r\nB\r\n" splits into four pieces and ends as "A", "" and
    // "B". Blank lines inside the log stay, those at its end go, and an empty log gives an empty
    // list.
    QStringList lines = FromGbk(gbk).split(QLatin1Char('\n'));
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    while (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    return lines;
}

}  // namespace

// Keeps a reference to `event`, which must outlive this widget.
ConsoleOutcome::ConsoleOutcome(Event& event, QWidget* parent) : QWidget(parent), m_event(event) {
    setObjectName(QStringLiteral("控制台_结果区"));

    auto* progressBox = new QWidget(this);
    auto* progressLayout = new QVBoxLayout(progressBox);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    auto* progressHead = new QHBoxLayout;
    progressHead->addWidget(Caption(QStringLiteral("各奖项进度"), progressBox));
    progressHead->addStretch();
    m_pool = new QLabel(progressBox);
    m_pool->setObjectName(QStringLiteral("控制台_剩余"));
    QFont poolFont = m_pool->font();
    poolFont.setBold(true);
    poolFont.setPointSizeF(poolFont.pointSizeF() * 1.2);
    m_pool->setFont(poolFont);
    progressHead->addWidget(m_pool);
    progressLayout->addLayout(progressHead);
    m_progress = new QTableWidget(0, 3, progressBox);
    m_progress->setObjectName(QStringLiteral("控制台_进度表"));
    m_progress->setHorizontalHeaderLabels(
        {QStringLiteral("奖项"), QStringLiteral("已抽取 / 名额"), QStringLiteral("放弃")});
    m_progress->verticalHeader()->hide();
    // The tier name takes the width that is left over; the two number columns stay as wide as
    // their contents.
    m_progress->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_progress->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    m_progress->horizontalHeader()->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    m_progress->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_progress->setSelectionMode(QAbstractItemView::NoSelection);
    m_progress->setFocusPolicy(Qt::NoFocus);
    progressLayout->addWidget(m_progress);

    auto* lastBox = new QWidget(this);
    auto* lastLayout = new QVBoxLayout(lastBox);
    lastLayout->setContentsMargins(0, 0, 0, 0);
    m_lastDrawTitle = Caption(QStringLiteral("本轮中奖"), lastBox);
    lastLayout->addWidget(m_lastDrawTitle);
    m_lastDraw = new QListWidget(lastBox);
    m_lastDraw->setObjectName(QStringLiteral("控制台_本轮中奖"));
    m_lastDraw->setFlow(QListView::LeftToRight);
    m_lastDraw->setWrapping(true);
    m_lastDraw->setSpacing(4);
    lastLayout->addWidget(m_lastDraw);

    auto* resultsBox = new QWidget(this);
    auto* resultsLayout = new QVBoxLayout(resultsBox);
    resultsLayout->setContentsMargins(0, 0, 0, 0);
    auto* resultsHead = new QHBoxLayout;
    resultsHead->addWidget(Caption(QStringLiteral("中奖结果记录"), resultsBox));
    m_search = new QLineEdit(resultsBox);
    m_search->setObjectName(QStringLiteral("控制台_搜索"));
    m_search->setPlaceholderText(QStringLiteral("搜索姓名、号码或奖项"));
    m_search->setClearButtonEnabled(true);
    resultsHead->addWidget(m_search, 1);
    resultsLayout->addLayout(resultsHead);
    m_results = new QListWidget(resultsBox);
    m_results->setObjectName(QStringLiteral("控制台_结果"));
    // Lets the view measure one line and reuse the size, which keeps a long log quick to lay out.
    m_results->setUniformItemSizes(true);
    resultsLayout->addWidget(m_results);
    connect(m_search, &QLineEdit::textChanged, this, &ConsoleOutcome::ApplyFilter);

    auto* split = new QSplitter(Qt::Vertical, this);
    split->setObjectName(QStringLiteral("控制台_结果分隔"));
    // Keeps the operator from dragging a panel down to nothing and losing sight of it.
    split->setChildrenCollapsible(false);
    split->addWidget(progressBox);
    split->addWidget(lastBox);
    split->addWidget(resultsBox);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    split->setStretchFactor(2, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);
    // Comes last, because filling the panels uses the labels, table and lists created above.
    Refresh();
}

void ConsoleOutcome::DrawBooked(int winners) {
    // Clamped before the cast: -1 as a size_t would ask for a huge number of winners. The number
    // is kept, so a later Refresh, after a forfeit for instance, still shows the same draw.
    m_lastDrawWinners = static_cast<size_t>(std::max(0, winners));
    Refresh();
}

void ConsoleOutcome::Refresh() {
    ShowProgress();
    ShowResults();
}

void ConsoleOutcome::ShowProgress() {
    const EventProgress progress =
        TierProgress(m_event.Settings(), m_event.State(), m_event.Records().ResultsText());
    // Forfeits that match no winner get a row of their own below the tiers: four tiers and one
    // such forfeit make five rows, and after the loop `row` is 4, the index of the extra one.
    const int rows = static_cast<int>(progress.tiers.size()) + (progress.unmatchedForfeits > 0 ? 1 : 0);
    // The rows must exist before setItem can fill them. The table owns its items and deletes the
    // one a new item replaces.
    m_progress->setRowCount(rows);
    int row = 0;
    for (const TierProgressRow& tier : progress.tiers) {
        m_progress->setItem(row, 0, Cell(FromGbk(tier.name), Qt::AlignLeft));
        m_progress->setItem(row, 1, Cell(QStringLiteral("%1 / %2").arg(tier.drawn).arg(tier.quota)));
        m_progress->setItem(row, 2, Cell(QString::number(tier.forfeits)));
        ++row;
    }
    if (progress.unmatchedForfeits > 0) {
        m_progress->setItem(row, 0, Cell(QStringLiteral("（未对应中奖人）"), Qt::AlignLeft));
        m_progress->setItem(row, 1, Cell(QString()));
        m_progress->setItem(row, 2, Cell(QString::number(progress.unmatchedForfeits)));
    }
    m_pool->setText(QStringLiteral("剩余 %1 人").arg(m_event.Pool().Count()));
}

void ConsoleOutcome::ShowResults() {
    const std::string& text = m_event.Records().ResultsText();
    const std::vector<ResultRow> rows = ParseResultsLog(text);

    // Rebuilt even when the log text is unchanged, because the number of winners to show may have
    // changed on its own.
    m_lastDraw->clear();
    const std::vector<ResultRow> last = LastWinners(rows, m_lastDrawWinners);
    for (const ResultRow& winner : last) {
        QString shown = FromGbk(winner.entry);
        // A winner who gave up stays in the list with a mark, and still counts in the title's
        // number.
        if (winner.forfeited) shown += QStringLiteral("（已放弃）");
        m_lastDraw->addItem(shown);
    }
    m_lastDrawTitle->setText(
        last.empty()
            ? QStringLiteral("本轮中奖")
            : QStringLiteral("本轮中奖（%1，%2人）").arg(FromGbk(last.front().tier)).arg(last.size()));

    // Refilling would throw away the operator's scroll position and selection, so an unchanged log
    // is left alone. Before the first result both texts are empty and the list rightly stays
    // empty.
    if (text == m_shownResults) return;
    m_shownResults = text;
    m_results->clear();
    m_results->addItems(LogLines(text));
    // Freshly added items are visible, so a search already typed has to be applied again.
    // Scrolling follows, once it is settled which lines show.
    ApplyFilter();
    m_results->scrollToBottom();
}

void ConsoleOutcome::ApplyFilter() {
    // Blanks around the search text are ignored, so a field with only spaces shows the whole log.
    const QString wanted = m_search->text().trimmed();
    for (int i = 0; i < m_results->count(); ++i) {
        QListWidgetItem* item = m_results->item(i);
        // Lines are hidden, not removed, so clearing the search brings them back without reading
        // the log again.
        item->setHidden(!wanted.isEmpty() && !item->text().contains(wanted, Qt::CaseInsensitive));
    }
}

}  // namespace korvani
