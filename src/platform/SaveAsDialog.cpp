/*
 * Asks for a file name and an encoding in one step, with the chosen file type standing for the
 * encoding.
 */
#include "platform/SaveAsDialog.h"

#include <QFileDialog>

namespace korvani {

namespace {

// The same text builds the filter list and is compared with the selection afterwards, so both uses
// must take it from here.
QString GbkFilter() {
    return QStringLiteral("文本文件 GBK (*.txt)");
}
QString Utf8Filter() {
    return QStringLiteral("文本文件 UTF-8 (*.txt)");
}

}  // namespace

std::optional<SaveAsChoice> QtSaveAsDialog::Choose(QWidget* parent, const QString& suggested) {
    QString selectedFilter = GbkFilter();
    const QString file =
        QFileDialog::getSaveFileName(parent, QStringLiteral("另存为"), suggested,
                                     GbkFilter() + QStringLiteral(";;") + Utf8Filter(), &selectedFilter);
    if (file.isEmpty()) return std::nullopt;
    return SaveAsChoice{file, selectedFilter == Utf8Filter()};
}

std::optional<SaveAsChoice> ScriptedSaveAsDialog::Choose(QWidget*, const QString& suggested) {
    // Recorded before the queue is looked at, so a cancelled call leaves its suggestion too.
    suggestions.push_back(suggested);
    if (m_answers.empty()) return std::nullopt;
    std::optional<SaveAsChoice> answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

}  // namespace korvani
