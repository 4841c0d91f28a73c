/*
 * Asks for a file name through Qt's dialogs or from a prepared queue. The real dialogs hang on
 * DialogParent(), looked up at each call, so a console opened later still becomes the parent.
 */
#include "platform/FileChooser.h"

#include <QFileDialog>

#include "platform/DialogOwner.h"

namespace korvani {

std::optional<QString> QtFileChooser::ChooseFileToOpen(const QString& filter) {
    const QString name = QFileDialog::getOpenFileName(DialogParent(m_parent), QString(), QString(), filter);
    // Qt returns an empty name when the dialog is cancelled.
    if (name.isEmpty()) return std::nullopt;
    return name;
}

std::optional<QString> QtFileChooser::ChooseFileToSave(const QString& filter, const QString& suggested) {
    const QString name = QFileDialog::getSaveFileName(DialogParent(m_parent), QString(), suggested, filter);
    if (name.isEmpty()) return std::nullopt;
    return name;
}

// The suggested name is ignored, and the filter is recorded in the same list as for opening.
std::optional<QString> ScriptedFileChooser::ChooseFileToSave(const QString& filter, const QString&) {
    return ChooseFileToOpen(filter);
}

std::optional<QString> ScriptedFileChooser::ChooseFileToOpen(const QString& filter) {
    filters.push_back(filter);
    if (m_answers.empty()) return std::nullopt;
    std::optional<QString> answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

}  // namespace korvani
