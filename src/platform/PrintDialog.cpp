/*
 * Runs either Qt's modal print dialog or a queue of prepared answers behind the same call.
 */
#include "platform/PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace korvani {

bool QtPrintDialog::Run(QPrinter& printer, QWidget* parent) {
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(QStringLiteral("打印"));
    return dialog.exec() == QDialog::Accepted;
}

bool ScriptedPrintDialog::Run(QPrinter& printer, QWidget*) {
    ++calls;
    if (m_answers.empty()) return false;
    const std::optional<QString> answer = m_answers.front();
    m_answers.pop_front();
    // A queued empty answer cancels like an empty queue, but is used up; the printer stays
    // untouched in both cases.
    if (!answer) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(*answer);
    return true;
}

}  // namespace korvani
