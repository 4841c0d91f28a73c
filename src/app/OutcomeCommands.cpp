#include "app/OutcomeCommands.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <system_error>

#include "app/LoadingSplash.h"
#include "app/MainWindow.h"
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

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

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

bool OutcomeCommands::DrawRunning() const {
    const DrawPhase phase = m_window.m_cycle->Phase();
    return phase == DrawPhase::Rolling || phase == DrawPhase::Selecting;
}

void OutcomeCommands::Show(const DrawMessage& message) {
    m_window.m_context.messageBox->Show(Utf8(message.text), Utf8(message.caption), MessageBox::Buttons::Ok,
                                        MessageBox::Icon::None, MessageBox::Answer::Ok);
}

void OutcomeCommands::Forfeit() {
    const std::string chooserText = ToGbk(m_window.ChooserText());
    if (const std::optional<DrawMessage> refusal =
            ForfeitRefusal(m_window.m_drawState, chooserText, DrawRunning())) {
        Show(*refusal);
        return;
    }
    const std::optional<QString> typed =
        m_window.m_context.inputBox->Ask(Utf8(kForfeitPrompt), Utf8(kForfeitTitle), QString(), false);
    if (!typed) return;
    const std::string typedGbk = ToGbk(*typed);
    const ForfeitOutcome outcome =
        ApplyForfeit(m_window.m_drawState, m_window.m_settings, m_window.m_records, chooserText, typedGbk);
    if (outcome.refusal) {
        Show(*outcome.refusal);
        return;
    }
    m_window.m_progress->setText(FromGbk(outcome.progressText));
    // The results log and the lowered count reach the disk at once, so a crash now cannot bring the
    // forfeited place back as taken on resume.
    m_window.WriteDrawFiles();
    ForfeitPersisted(ForfeitLine(typedGbk));
    m_window.m_winnerLine->clear();
    m_window.m_congratulation->clear();
}

// The audit record names the forfeit as the results log does, without the line end.
void OutcomeCommands::ForfeitPersisted(std::string_view forfeitLine) {
    while (!forfeitLine.empty() && (forfeitLine.back() == '\n' || forfeitLine.back() == '\r'))
        forfeitLine.remove_suffix(1);
    m_window.AuditForfeit(forfeitLine);
}

void OutcomeCommands::ShowNonWinners() {
    if (DrawRunning()) {
        Show(kNonWinnersWhileRollingMessage);
        return;
    }
    LoadingSplash splash;
    splash.SetStatus(QStringLiteral("正在导出，请稍后..."));
    splash.show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    std::error_code ignored;
    std::filesystem::remove(m_window.m_context.appDir / "未中奖名单.txt", ignored);
    NonWinnerList list(m_window.m_pool);
    splash.close();

    // One list window at a time: a new command replaces the old snapshot.
    delete m_nonWinners.data();
    // Saving offers the documents folder: a list saved beside the program as 未中奖名单.txt would be
    // deleted by the next use of this command.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    auto* window =
        new NonWinnerWindow(std::move(list), *m_services.saveAsDialog, *m_window.m_context.messageBox,
                            QDir(folder).filePath(QStringLiteral("未中奖名单.txt")));
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_nonWinners = window;
    window->show();
    window->raise();
    window->activateWindow();
}

void OutcomeCommands::ExportResults() {
    // The file is replaced whole in one step; deleting it first would only open a moment in which
    // a failed write leaves no results file at all.
    const std::filesystem::path file = DrawRecords::ResultsLogPath(m_window.m_context.appDir);
    const QString shown = QDir::toNativeSeparators(QFile::decodeName(file.c_str()));
    if (!m_window.m_records.WriteResultsLog(m_window.m_context.appDir)) {
        m_window.m_context.messageBox->Show(QStringLiteral("无法写入文件“%1”！").arg(shown),
                                            QStringLiteral("信息："), MessageBox::Buttons::Ok,
                                            MessageBox::Icon::Warning, MessageBox::Answer::Ok);
        return;
    }
    if (m_services.desktopOpener == nullptr || !m_services.desktopOpener->OpenFile(file)) {
        m_window.m_context.messageBox->Show(
            QStringLiteral(
                "中奖结果已导出到文件：\r\n%1\r\n\r\n没有可以打开文本文件的程序，请手动打开此文件。")
                .arg(shown),
            QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::Information,
            MessageBox::Answer::Ok);
    }
}

void OutcomeCommands::ViewResults() {
    if (m_viewer != nullptr) return;
    ResultsViewerServices services;
    services.config = &m_window.m_config;
    services.fontDialog = m_window.m_context.fontDialog;
    services.colourPicker = m_window.m_context.colourPicker;
    services.inputBox = m_window.m_context.inputBox;
    services.printDialog = m_services.printDialog;
    ResultsViewer viewer(services, m_window.m_mainTitle->text(), m_window.m_records.ResultsText(),
                         m_window.frameGeometry(), &m_window);
    m_viewer = &viewer;
    if (m_window.m_context.runDialog) {
        m_window.m_context.runDialog(viewer);
    } else {
        viewer.exec();
    }
    m_viewer = nullptr;
}

}  // namespace korvani
