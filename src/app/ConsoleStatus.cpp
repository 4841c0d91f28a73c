/*
 * Puts three lines of text on the console: the list's check code, the record's check code with
 * whether this run has recorded an outcome, and the state of saving. Refresh reads all of it from
 * the event at once and is the only place the texts change, so the owner has to call it after each
 * change. Nothing here saves or retries.
 */
#include "app/ConsoleStatus.h"

#include <QLabel>
#include <QVBoxLayout>

#include "draw/Event.h"

namespace korvani {

namespace {

QLabel* StatusLabel(const QString& name, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    // Lets the operator select a code with the mouse and copy it.
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

}  // namespace

ConsoleStatus::ConsoleStatus(Event& event, QWidget* parent) : QWidget(parent), m_event(event) {
    setObjectName(QStringLiteral("控制台_状态"));
    m_listCode = StatusLabel(QStringLiteral("控制台_名单校验码"), this);
    m_recordCode = StatusLabel(QStringLiteral("控制台_记录校验码"), this);
    m_saveState = StatusLabel(QStringLiteral("控制台_保存状态"), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(m_listCode);
    layout->addWidget(m_recordCode);
    layout->addWidget(m_saveState);
    Refresh();
}

void ConsoleStatus::Refresh() {
    const std::string listCode = m_event.ListCheckCode();
    // A dash stands for a code the event does not have.
    m_listCode->setText(QStringLiteral("名单校验码：") +
                        (listCode.empty() ? QStringLiteral("—") : QString::fromStdString(listCode)));

    // The record's end as it stands on disk; while an outcome waits for the disk it is not there yet.
    const bool unsaved = m_event.HasUnsaved();
    const std::string head = unsaved ? std::string() : m_event.HeadCheckCode();
    const QString recorded = m_event.OutcomeRecorded() ? QStringLiteral("本次运行已记录抽奖结果")
                                                       : QStringLiteral("本次运行尚未记录抽奖结果");
    // Waiting is tested before empty, because `head` is also left empty while something is unsaved
    // and would otherwise show as a dash.
    m_recordCode->setText(QStringLiteral("记录末行校验码：") +
                          (unsaved        ? QStringLiteral("（等待保存）")
                           : head.empty() ? QStringLiteral("—")
                                          : QString::fromStdString(head)) +
                          QStringLiteral("　") + recorded);

    // Taken from the same reading as the texts, so ShowsProblem agrees with what the labels say.
    m_problemShown = unsaved;
    if (!unsaved) {
        m_saveState->setText(QStringLiteral("全部结果已保存到磁盘"));
        m_saveState->setStyleSheet(QStringLiteral("QLabel { color: #1a7f37; }"));
        return;
    }
    // Something other than winners can be waiting too; the count is then 0 and the wording names
    // no number.
    const size_t winners = m_event.UnsavedWinners();
    QString text = winners > 0 ? QStringLiteral("%1位中奖人尚未保存到磁盘").arg(winners)
                               : QStringLiteral("尚有结果未保存到磁盘");
    // The reason is added only when the event has one; its message is UTF-8, unlike the GBK texts
    // of the results log.
    if (const std::optional<SaveProblem>& problem = m_event.LastProblem())
        text += QStringLiteral("：") + QString::fromUtf8(problem->message);
    m_saveState->setText(text);
    m_saveState->setStyleSheet(QStringLiteral("QLabel { color: #d00000; font-weight: bold; }"));
}

}  // namespace korvani
