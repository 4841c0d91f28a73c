#pragma once

#include <QString>
#include <deque>
#include <optional>

class QPrinter;
class QWidget;

namespace korvani {

// The system print dialog: printer, copies and so on. Windows ask through this interface so a test
// answers with ScriptedPrintDialog and never blocks on a real dialog.
class PrintDialog {
public:
    virtual ~PrintDialog() = default;
    // Shows the dialog for `printer`; true when the operator confirms (the printer is then set up as
    // chosen), false when the job is cancelled.
    virtual bool Run(QPrinter& printer, QWidget* parent) = 0;
};

// The real dialog (QPrintDialog): CUPS printers where installed, always printing to a file.
class QtPrintDialog final : public PrintDialog {
public:
    bool Run(QPrinter& printer, QWidget* parent) override;
};

// Answers from a queue: a file name confirms and sends the job to that PDF file, nothing cancels.
// With the queue empty it cancels. Counts the calls.
class ScriptedPrintDialog final : public PrintDialog {
public:
    void PushAnswer(std::optional<QString> pdfFile) { m_answers.push_back(std::move(pdfFile)); }
    bool Run(QPrinter& printer, QWidget* parent) override;

    int calls = 0;

private:
    std::deque<std::optional<QString>> m_answers;
};

}  // namespace korvani
