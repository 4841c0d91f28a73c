#include "app/OutcomeCommands.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <system_error>

#include "app/LoadingSplash.h"
#include "app/MainWindow.h"
#include "app/ModalDialog.h"
#include "app/StageMessages.h"
#include "draw/DrawCycle.h"
#include "draw/Forfeit.h"
#include "draw/NonWinnerList.h"
#include "platform/DesktopOpener.h"
#include "platform/Dialogs.h"
#include "platform/GbkText.h"
#include "platform/SaveAsDialog.h"
#include "stage/NonWinnerWindow.h"
#include "stage/ResultsViewer.h"
#include "stage/TransparentLabel.h"

namespace korvani {

OutcomeCommands::OutcomeCommands(MainWindow& window, OutcomeServices services)
    : QObject(&window), m_window(window), m_services(services) {
    m_window.SetMenuHook(QStringLiteral("当前某中奖人放弃"), [this] { Forfeit(); });
    m_window.SetMenuHook(QStringLiteral("查看未中奖名单"), [this] { ShowNonWinners(); });
    m_window.SetMenuHook(QStringLiteral("导出中奖结果"), [this] { ExportResults(); });
    m_window.SetMenuHook(QStringLiteral("查看中奖结果"), [this] { ViewResults(); });
    m_window.SetResultsViewer([this] { ViewResults(); },
                              [this] { return m_viewer != nullptr && !m_viewer->IsClosed(); },
                              [this] {
                                  if (m_viewer != nullptr) m_viewer->CloseViewer();
                              });
}

OutcomeCommands::~OutcomeCommands() {
    delete m_nonWinners.data();
}

NonWinnerWindow* OutcomeCommands::NonWinners() const {
    return m_nonWinners.data();
}

void OutcomeCommands::Show(const DrawMessage& message) {
    Show(message.text);
}

void OutcomeCommands::Show(std::string_view utf8) {
    m_window.Context().messageBox->Show(Utf8(utf8), Utf8(kCaptionInfo), MessageBox::Buttons::Ok,
                                        MessageBox::Icon::None, MessageBox::Answer::Ok);
}

void OutcomeCommands::Forfeit() {
    Event& event = m_window.GetEvent();
    const std::string chooserText = ToGbk(m_window.ChooserText());
    if (const std::optional<std::string> refusal = event.ForfeitRefusal(chooserText)) {
        Show(*refusal);
        return;
    }
    const std::optional<QString> typed =
        m_window.Context().inputBox->Ask(Utf8(kForfeitPrompt), Utf8(kForfeitTitle), QString(), false);
    if (!typed) return;
    // The record line, then the results log and the lowered count on disk together, so a crash
    // cannot bring the forfeited place back as taken on resume.
    const ForfeitResult result = event.Forfeit(chooserText, ToGbk(*typed));
    if (result.refusal) {
        Show(*result.refusal);
        return;
    }
    m_window.ShowForfeitBooked(result.progressText);
    m_window.ShowUnsaved(result.unsaved);
}

void OutcomeCommands::ShowNonWinners() {
    if (m_window.DrawRunning()) {
        Show(kNonWinnersWhileRollingMessage);
        return;
    }
    LoadingSplash splash;
    splash.SetStatus(QStringLiteral("正在导出，请稍后..."));
    splash.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    std::error_code ignored;
    std::filesystem::remove(m_window.Context().appDir / "未中奖名单.txt", ignored);
    NonWinnerList list(m_window.Pool());
    splash.close();

    // One list window at a time: a new command replaces the old snapshot.
    delete m_nonWinners.data();
    // Saving offers the documents folder: a list saved beside the program as 未中奖名单.txt would be
    // deleted by the next use of this command.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    auto* window =
        new NonWinnerWindow(std::move(list), *m_services.saveAsDialog, *m_window.Context().messageBox,
                            QDir(folder).filePath(QStringLiteral("未中奖名单.txt")));
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_nonWinners = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void OutcomeCommands::ExportResults() {
    // The file is brought up to date with the progress and counts in one commit; the results of an
    // earlier event are never replaced before they are kept.
    const std::filesystem::path file = DrawRecords::ResultsLogPath(m_window.Context().appDir);
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(file.c_str()));
    if (const std::optional<SaveProblem> problem = m_window.GetEvent().WriteResultsFile()) {
        m_window.ShowUnsaved(std::nullopt);
        m_window.Context().messageBox->Show(Utf8(problem->message), QStringLiteral("信息："),
                                            MessageBox::Buttons::Ok, MessageBox::Icon::Warning,
                                            MessageBox::Answer::Ok);
        return;
    }
    m_window.ShowUnsaved(std::nullopt);
    if (m_services.desktopOpener == nullptr || !m_services.desktopOpener->OpenFile(file)) {
        m_window.Context().messageBox->Show(
            QStringLiteral(
                "中奖结果已导出到文件：\r\n%1\r\n\r\n没有可以打开文本文件的程序，请手动打开此文件。")
                .arg(shown),
            QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::Information,
            MessageBox::Answer::Ok);
    }
}

void OutcomeCommands::ViewResults() {
    // A draw cannot go on behind the viewer: the hall would miss its reveal.
    if (m_viewer != nullptr || m_window.DrawRunning()) return;
    ResultsViewerServices services;
    services.config = &m_window.Config();
    services.fontDialog = m_window.Context().fontDialog;
    services.colourPicker = m_window.Context().colourPicker;
    services.inputBox = m_window.Context().inputBox;
    services.printDialog = m_services.printDialog;
    ResultsViewer viewer(services, m_window.MainTitleText(), m_window.Records().ResultsText(),
                         m_window.frameGeometry(), &m_window);
    m_viewer = &viewer;
    RunModalDialog(m_window.Context(), viewer, [this, &viewer] { Q_EMIT DialogShown(viewer.windowTitle()); });
    m_viewer = nullptr;
}

}  // namespace korvani
