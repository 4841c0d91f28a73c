/*
 * Carries out the menu commands that act on finished draws: giving up a prize, listing who has not
 * won, and exporting or viewing the results. The constructor hooks them into the main window, so
 * control comes in through those hooks and goes on to the window's event, records and pool. Text
 * changes encoding on the way: the window and the dialogs use QString, while the tier and winner
 * text handed to the event is GBK bytes. The non-winner list is a modeless window that lives on
 * after its command; the results viewer lives only inside the call that runs it.
 */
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
#include "draw/ForfeitMatch.h"
#include "draw/NonWinnerList.h"
#include "platform/DesktopOpener.h"
#include "platform/DialogOwner.h"
#include "platform/Dialogs.h"
#include "platform/GbkText.h"
#include "platform/QtPath.h"
#include "platform/SaveAsDialog.h"
#include "stage/NonWinnerWindow.h"
#include "stage/ResultsViewer.h"
#include "stage/TransparentLabel.h"

namespace korvani {

// The hooks below capture this object by plain pointer, so it has to stay alive for as long as the
// window can call them. Being a child of the window ties its deletion to the window's at the
// latest.
OutcomeCommands::OutcomeCommands(MainWindow& window, OutcomeServices services)
    : QObject(&window), m_window(window), m_services(services) {
    m_window.SetMenuHook(QStringLiteral("当前某中奖人放弃"), [this] { Forfeit(); });
    m_window.SetMenuHook(QStringLiteral("查看未中奖名单"), [this] { ShowNonWinners(); });
    m_window.SetMenuHook(QStringLiteral("导出中奖结果"), [this] { ExportResults(); });
    m_window.SetMenuHook(QStringLiteral("查看中奖结果"), [this] { ViewResults(); });
    // The open test also asks IsClosed(), because m_viewer is cleared only when the modal run has
    // returned: in between, a closed viewer is still pointed at and must not count as open.
    m_window.SetResultsViewer([this] { ViewResults(); },
                              [this] { return m_viewer != nullptr && !m_viewer->IsClosed(); },
                              [this] {
                                  if (m_viewer != nullptr) m_viewer->CloseViewer();
                              });
}

// The list window is created without a parent here, so nothing else would take it down with this
// object. If the operator has closed it already, the QPointer is null and the delete does nothing.
OutcomeCommands::~OutcomeCommands() {
    delete m_nonWinners.data();
}

NonWinnerWindow* OutcomeCommands::NonWinners() const {
    return m_nonWinners.data();
}

void OutcomeCommands::Show(const DrawMessage& message) {
    Show(message.text);
}

// The box has only an Ok button, so its answer carries no decision and is dropped.
void OutcomeCommands::Show(std::string_view utf8) {
    m_window.Context().messageBox->Show(Utf8(utf8), Utf8(kCaptionInfo), MessageBox::Buttons::Ok,
                                        MessageBox::Icon::None, MessageBox::Answer::Ok);
}

// Runs in a fixed order: refusal by the event, typed text, confirmation, booking. Nothing is
// recorded before event.Forfeit, so each earlier return leaves the event as it was.
void OutcomeCommands::Forfeit() {
    Event& event = m_window.GetEvent();
    const std::string chooserText = ToGbk(m_window.ChooserText());
    // Asked before the input box opens, so the operator does not type a name for a tier that
    // cannot take a forfeit.
    if (const std::optional<std::string> refusal = event.ForfeitRefusal(chooserText)) {
        Show(*refusal);
        return;
    }
    const QString prompt =
        QStringLiteral("当前奖项：【%1】\r\n\r\n").arg(m_window.ChooserText()) + Utf8(kForfeitPrompt);
    const std::optional<QString> typed =
        m_window.Context().inputBox->Ask(prompt, Utf8(kForfeitTitle), QString(), false);
    if (!typed) return;
    // The limit below counts GBK bytes, not characters: a Chinese character takes two, so ten of
    // them count as 20.
    std::string recorded = ToGbk(*typed);
    // An overlong text goes straight to the event, which refuses it with its own message.
    if (recorded.size() <= kMaxForfeitTextBytes) {
        std::optional<std::string> confirmed = ConfirmForfeit(chooserText, *typed, recorded);
        if (!confirmed) return;
        recorded = std::move(*confirmed);
    }
    // The record line, then the results log and the lowered count on disk together, so a crash
    // cannot bring the forfeited place back as taken on resume.
    const ForfeitResult result = event.Forfeit(chooserText, recorded);
    // The event may still refuse at this point, overlong text among the reasons; the stage is then
    // left unchanged.
    if (result.refusal) {
        Show(*result.refusal);
        return;
    }
    m_window.ShowForfeitBooked(result.progressText);
    m_window.ShowUnsaved(result.unsaved);
}

// Compares the typed text with the winners still standing in this tier and lets the number of
// matches choose the question. Returns the GBK text to record; nullopt means that nothing may be
// booked.
std::optional<std::string> OutcomeCommands::ConfirmForfeit(const std::string& tierGbk, const QString& typed,
                                                           const std::string& typedGbk) {
    const ForfeitMatch match =
        MatchForfeitText(StandingWinners(m_window.Records().ResultsText(), tierGbk), typedGbk);
    const QString tier = FromGbk(tierGbk);
    const QString caption = Utf8(kForfeitTitle);
    MessageBox& box = *m_window.Context().messageBox;
    switch (match.kind) {
        case ForfeitMatchKind::One: {
            // Both values go into one arg() call, which fills the places in a single pass. With
            // chained calls, a tier name containing "%2" would be taken for a place to fill.
            const QString text = QStringLiteral("确定【%1】的中奖人\r\n\r\n    %2\r\n\r\n放弃领奖吗？")
                                     .arg(tier, FromGbk(match.candidates.front()));
            if (box.Show(text, caption, MessageBox::Buttons::OkCancel, MessageBox::Icon::Question,
                         MessageBox::Answer::Ok) != MessageBox::Answer::Ok)
                return std::nullopt;
            // Records the whole entry from the results rather than the fragment that was typed.
            return match.candidates.front();
        }
        case ForfeitMatchKind::Several: {
            QStringList items;
            for (const std::string& candidate : match.candidates) items << FromGbk(candidate);
            // This extra row comes after the candidates, so its index equals their number. With 3
            // candidates, rows 0 to 2 are winners and row 3 stands for the typed text.
            items << QStringLiteral("以上都不是：按输入的文字“%1”登记").arg(typed);
            const QString prompt =
                QStringLiteral("输入的“%1”与【%2】的%3位中奖人相符，请选择放弃领奖的是哪一位：")
                    .arg(typed, tier, QString::number(match.candidates.size()));
            // Without a chooser the ambiguity cannot be settled, so nobody is recorded.
            if (m_services.choiceBox == nullptr) return std::nullopt;
            // Nothing is chosen when the box opens: Enter alone records nobody.
            const std::optional<int> chosen = m_services.choiceBox->Choose(prompt, caption, items, -1);
            // The upper bound is inclusive because of the extra row: with 3 candidates, 3 is a
            // valid choice and 4 is not.
            if (!chosen || *chosen < 0 || *chosen > static_cast<int>(match.candidates.size()))
                return std::nullopt;
            if (*chosen == static_cast<int>(match.candidates.size())) return typedGbk;
            return match.candidates[static_cast<size_t>(*chosen)];
        }
        case ForfeitMatchKind::None:
        case ForfeitMatchKind::Empty:
            break;
    }
    // Reached when no standing winner matches or nothing was typed. The operator may still book
    // the text as it is, but Cancel is the default here, unlike the single match above, where
    // Enter confirms.
    const QString what =
        match.kind == ForfeitMatchKind::Empty
            ? QStringLiteral("没有输入放弃领奖者的名单或号码。")
            : QStringLiteral("输入的“%1”不是【%2】任何一位中奖人的名单或号码。").arg(typed, tier);
    // The arg() applies to the literal alone, before it is joined to the first sentence, so a "%1"
    // typed by the operator stays as typed.
    const QString text =
        what + QStringLiteral(
                   "\r\n\r\n仍要按输入的文字登记一次放弃领奖吗？登记后【%1】的已抽取人数减少一名。"
                   "\r\n\r\n点【确定】登记，点【取消】不登记。")
                   .arg(tier);
    if (box.Show(text, caption, MessageBox::Buttons::OkCancel, MessageBox::Icon::Warning,
                 MessageBox::Answer::Cancel) != MessageBox::Answer::Ok)
        return std::nullopt;
    return typedGbk;
}

// Shows a snapshot of the pool taken now; draws made later do not reach a window that is already
// open.
void OutcomeCommands::ShowNonWinners() {
    if (m_window.DrawRunning()) {
        Show(kNonWinnersWhileRollingMessage);
        return;
    }
    LoadingSplash splash;
    splash.SetStatus(QStringLiteral("正在导出，请稍后..."));
    splash.show();
    // Lets the splash paint before the list is built on this same thread. User input is held back,
    // so a click cannot start another command in the middle of this one.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    std::error_code ignored;
    // The error_code overload does not throw, and a file that is absent or cannot be removed does
    // not stop the command.
    std::filesystem::remove(m_window.Context().appDir / u8"未中奖名单.txt", ignored);
    NonWinnerList list(m_window.Pool());
    splash.close();

    // One list window at a time: a new command replaces the old snapshot.
    delete m_nonWinners.data();
    // Saving offers the documents folder: a list saved beside the program as 未中奖名单.txt would be
    // deleted by the next use of this command.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty()) folder = QDir::homePath();
    // The save dialog is dereferenced without a test, so saveAsDialog must be set in the services,
    // while the chooser and the desktop opener may be null.
    auto* window =
        new NonWinnerWindow(std::move(list), *m_services.saveAsDialog, *m_window.Context().messageBox,
                            QDir(folder).filePath(QStringLiteral("未中奖名单.txt")));
    // Closing the window deletes it, which sets m_nonWinners to null by itself.
    window->setAttribute(Qt::WA_DeleteOnClose);
    m_nonWinners = window;
    PlaceBesideDialogOwner(window);
    window->show();
    window->raise();
    window->activateWindow();
}

void OutcomeCommands::ExportResults() {
    // The file is brought up to date with the progress and counts in one commit; the results of an
    // earlier event are never replaced before they are kept.
    const std::filesystem::path file = DrawRecords::ResultsLogPath(m_window.Context().appDir);
    const QString shown = QDir::toNativeSeparators(QStringFromPath(file));
    // A failed write ends the command before the opener is reached, so an outdated file is not
    // shown as the export.
    if (const std::optional<SaveProblem> problem = m_window.GetEvent().WriteResultsFile()) {
        m_window.ShowUnsaved(std::nullopt);
        m_window.Context().messageBox->Show(Utf8(problem->message), QStringLiteral("信息："),
                                            MessageBox::Buttons::Ok, MessageBox::Icon::Warning,
                                            MessageBox::Answer::Ok);
        return;
    }
    m_window.ShowUnsaved(std::nullopt);
    // A missing opener and a failed one are treated alike: the file is already written, so the
    // message only gives its path. When the file opens, nothing more is said.
    if (m_services.desktopOpener == nullptr || !m_services.desktopOpener->OpenFile(file)) {
        m_window.Context().messageBox->Show(
            QStringLiteral(
                "中奖结果已导出到文件：\r\n%1\r\n\r\n没有可以打开文本文件的程序，请手动打开此文件。")
                .arg(shown),
            QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::Information,
            MessageBox::Answer::Ok);
    }
}

// Blocks until the viewer closes, but events keep running meanwhile, so this can be called again
// from inside itself; the m_viewer test turns such a call away.
void OutcomeCommands::ViewResults() {
    // A draw cannot go on behind the viewer: the hall would miss its reveal.
    if (m_viewer != nullptr || m_window.DrawRunning()) return;
    ResultsViewerServices services;
    services.config = &m_window.Config();
    services.fontDialog = m_window.Context().fontDialog;
    services.colourPicker = m_window.Context().colourPicker;
    services.inputBox = m_window.Context().inputBox;
    services.printDialog = m_services.printDialog;
    // The record's end as it stands on disk; a result still waiting for the disk is said plainly.
    Event& event = m_window.GetEvent();
    // The check code is left empty while results are unsaved, since it would not cover them. The
    // line below therefore has three forms: the unsaved notice, no line at all, or the code.
    const std::string code = event.HasUnsaved() ? std::string() : event.HeadCheckCode();
    const QString auditLine = event.HasUnsaved() ? QStringLiteral("审计校验码：尚有结果未保存到磁盘")
                              : code.empty() ? QString()
                                             : QStringLiteral("审计校验码：") + QString::fromStdString(code);
    // Over the stage, or over the operator's console when the stage is the audience's alone.
    QWidget* owner = DialogParent(&m_window);
    ResultsViewer viewer(services, m_window.MainTitleText(), m_window.Records().ResultsText(),
                         owner->frameGeometry(), owner, auditLine);
    // Set before the modal run, so that the hooks and Viewer() can reach the viewer while this
    // call is blocked, and cleared afterwards because the viewer is a local that ends with this
    // function.
    m_viewer = &viewer;
    RunModalDialog(m_window.Context(), viewer, [this, &viewer] { Q_EMIT DialogShown(viewer.windowTitle()); });
    m_viewer = nullptr;
}

}  // namespace korvani
