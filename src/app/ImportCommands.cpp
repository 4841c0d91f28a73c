/*
 * Carries out the stage menu's import and export commands against the event and reports their
 * outcome in message boxes. The import goes through steps that can each end it: the event's
 * refusal, the file choice, opening the file, the first load and the dialog's answer. The event's
 * list is replaced by the last step alone, so leaving earlier keeps the old one. The export writes
 * the event's results text as a workbook.
 */
#include "app/ImportCommands.h"

#include <QFile>
#include <QFileInfo>
#include <memory>

#include "app/AppContext.h"
#include "app/ImportDialog.h"
#include "app/ModalDialog.h"
#include "app/ReadingProgress.h"
#include "app/SpreadsheetCommands.h"
#include "app/StageMessages.h"
#include "draw/Event.h"
#include "draw/ListImport.h"
#include "platform/DialogOwner.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/FileIo.h"
#include "platform/ListFile.h"
#include "platform/QtPath.h"

namespace korvani {

ImportCommands::ImportCommands(Event& event, const AppContext& context, QWidget* window)
    : m_event(event), m_context(context), m_window(window) {}

void ImportCommands::ImportParticipantList() {
    const QString caption = Utf8(kImportCaption);
    const auto tell = [this, &caption](const QString& text) {
        m_context.messageBox->Show(text, caption, MessageBox::Buttons::Ok, MessageBox::Icon::Information,
                                   MessageBox::Answer::Ok);
    };
    // Asked before the file chooser opens, so the operator does not pick and read a file whose
    // list would be refused.
    if (const std::optional<std::string> refusal = m_event.ImportRefusal()) {
        tell(Utf8(*refusal));
        return;
    }
    const std::optional<QString> chosen = m_context.fileChooser->ChooseFileToOpen(
        QStringLiteral("名单文件 (*.xlsx *.csv *.tsv *.txt);;所有文件 (*)"));
    if (!chosen || chosen->isEmpty()) return;

    // A list of millions of rows takes a while to read: it is read off the window's thread, behind a
    // progress window that can cancel it, so the stage keeps painting. Cancelled, nothing changes.
    const ImportDialog::Reader reader = [this, &caption](
                                            QWidget* parent, const QString& status,
                                            const std::function<void(const ReadProgress&)>& work) {
        return RunReading(m_context, parent, status, caption, work) == ReadingOutcome::Done;
    };
    // Declared before the dialog and so destroyed after it: the dialog keeps a reference and reads
    // from it again when another sheet is chosen.
    ListFile file;
    // Separates two failures: a false from the reader needs no further message, while a finished
    // run that leaves this false has its reason in file.Error().
    bool opened = false;
    const std::filesystem::path path = PathFromQString(*chosen);
    if (!reader(
            DialogParent(m_window), QStringLiteral("正在读取名单，请稍候…"),
            [&file, &opened, &path](const ReadProgress& progress) { opened = file.Open(path, progress); }))
        return;
    if (!opened) {
        tell(Utf8(file.Error()));
        return;
    }
    ImportDialog dialog(file, QFileInfo(*chosen).fileName(), reader, DialogParent(m_window));
    if (!dialog.Load()) return;
    RunModalDialog(m_context, dialog, [this, &dialog] { Q_EMIT DialogShown(dialog.windowTitle()); });
    if (dialog.result() != QDialog::Accepted) return;

    const ImportResult outcome = m_event.ImportList(dialog.Result());
    if (!outcome.imported) {
        tell(Utf8(outcome.message));
        return;
    }
    Q_EMIT ListImported(static_cast<qsizetype>(m_event.Pool().Count()));
    tell(Utf8(outcome.message) +
         QStringLiteral("新名单已经载入，可以开始抽奖。原名单保存为抽奖号码库_bak.txt。"));
}

void ImportCommands::ExportWinnersToExcel() {
    const QString suggested = QString::fromStdString(PathText(m_context.appDir / u8"中奖结果.xlsx"));
    std::optional<QString> chosen =
        m_context.fileChooser->ChooseFileToSave(QStringLiteral("Excel 工作簿 (*.xlsx)"), suggested);
    if (!chosen || chosen->isEmpty()) return;
    // Case is ignored: "a.XLSX" stays as typed, "a.csv" becomes "a.csv.xlsx".
    if (!chosen->endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive)) *chosen += QStringLiteral(".xlsx");
    std::string error;
    const std::optional<size_t> winners = ExportResultsWorkbook(
        m_context.appDir, m_event.Records().ResultsText(), PathFromQString(*chosen), &error);
    // Tests whether a count came back, not its size, so zero winners still reads as a success. The
    // path is filled in last, so a "%1" inside it stays literal.
    const QString text =
        winners ? QStringLiteral("已导出%1名中奖人到\n%2").arg(*winners).arg(*chosen) : Utf8(error);
    m_context.messageBox->Show(text, QStringLiteral("导出为Excel"), MessageBox::Buttons::Ok,
                               MessageBox::Icon::Information, MessageBox::Answer::Ok);
}

}  // namespace korvani
