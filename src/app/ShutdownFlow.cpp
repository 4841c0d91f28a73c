#include "app/ShutdownFlow.h"

#include <QDir>
#include <QFile>
#include <QWidget>

#include "app/AppContext.h"
#include "app/StageControls.h"
#include "app/StageDraw.h"
#include "app/StageMessages.h"
#include "draw/ArchiveName.h"
#include "draw/Event.h"
#include "draw/Shutdown.h"
#include "platform/Dialogs.h"
#include "platform/FileChooser.h"
#include "platform/LocalTime.h"
#include "platform/QtPath.h"
#include "platform/Screen.h"

namespace korvani {

ShutdownFlow::ShutdownFlow(Event& event, const AppContext& context, const StageControls& controls,
                           StageDraw& draw)
    : m_event(event), m_context(context), m_controls(controls), m_draw(draw) {}

bool ShutdownFlow::CloseMainWindow() {
    // A second request while the confirmation is up waits for the first.
    if (m_closing) return false;
    m_closing = true;

    ClosingSettings settings;
    const QSize screen = StageScreenSize();
    settings.screenWidth = screen.width();
    settings.screenHeight = screen.height();
    for (int i = 0; i < kStageElementCount; ++i) {
        const QWidget* widget = m_controls.ElementWidget(static_cast<StageElement>(i));
        settings.places[static_cast<size_t>(i)] = {widget->x(), widget->y()};
    }
    // The settings panel writes every edit into the live settings at once.
    settings.maskOn = m_event.Settings().maskOn;
    settings.maskFrom = m_event.Settings().maskFrom;
    settings.maskTo = m_event.Settings().maskTo;
    settings.maskText = m_event.Settings().maskText;
    m_event.SaveClosing(settings);

    // The draw holds still while the operator decides: no frame and no auto-stop may draw and
    // book winners behind the box, only for them to be saved and archived by an OK.
    const StageDraw::Held held = m_draw.Hold();

    // Winners the disk has not taken yet are said in the question itself.
    if (m_event.HasUnsaved()) m_event.RetrySave();
    QString question = Utf8(kExitQuestion);
    if (m_event.HasUnsaved()) {
        question =
            QStringLiteral(
                "    %1还没有保存到程序所在的文件夹！\r\n    %2\r\n\r\n"
                "    选【确定】把整个抽奖另存到其他文件夹（例如U盘）后退出，选【取消】返回。")
                .arg(m_event.UnsavedWinners() > 0 ? QStringLiteral("%1位中奖人").arg(m_event.UnsavedWinners())
                                                  : QStringLiteral("刚才的结果"),
                     m_event.LastProblem() ? Utf8(m_event.LastProblem()->message) : QString());
    }
    const MessageBox::Answer answer =
        m_context.messageBox->Show(question, Utf8(kExitCaption), MessageBox::Buttons::OkCancel,
                                   MessageBox::Icon::None, MessageBox::Answer::Ok);
    const auto goOn = [&] {
        m_closing = false;
        // The draw goes on where it stood.
        m_draw.GoOn(held);
        m_draw.UpdateUnsavedMark();
        return false;
    };
    if (answer != MessageBox::Answer::Ok) return goOn();
    const CloseResult closed = m_event.Close();
    if (!closed.saved && !SaveUnsavedElsewhere()) return goOn();
    if (closed.archiveProblem) ShowWarning(*m_context.messageBox, Utf8(*closed.archiveProblem));
    m_context.exitProgram(0);
    return true;
}

// The program's folder will not take the winners: the operator saves them into another folder, or
// says plainly that they may go.
bool ShutdownFlow::SaveUnsavedElsewhere() {
    // A new folder of its own, so the copy never mixes with another event's files on the stick.
    const QString suggested =
        QStringLiteral("抽奖结果另存_") + Utf8(ArchiveDateTimeText(CurrentLocalDateTime()));
    for (;;) {
        const std::optional<QString> chosen = m_context.fileChooser->ChooseFileToSave(
            QStringLiteral("文件夹 (*)"), QDir::home().filePath(suggested));
        if (chosen && !chosen->isEmpty()) {
            const std::optional<SaveProblem> problem = m_event.SaveCopyInto(PathFromQString(*chosen));
            if (!problem) {
                m_context.messageBox->Show(
                    QStringLiteral("整个抽奖（中奖结果、进度、设置、名单和审计记录）已另存到"
                                   "文件夹：\r\n%1\r\n\r\n把这个文件夹里的文件复制回程序所在的文件夹，"
                                   "或者在那里启动程序，就能接着抽奖。")
                        .arg(*chosen),
                    QStringLiteral("信息："), MessageBox::Buttons::Ok, MessageBox::Icon::Information,
                    MessageBox::Answer::Ok);
                return true;
            }
            ShowWarning(*m_context.messageBox,
                        Utf8(problem->message) + QStringLiteral("\r\n请换一个文件夹。"));
            continue;
        }
        // A commit a locked file holds back is kept beside the files and finished at the next start.
        const QString question =
            m_event.UnsavedKeptForNextStart()
                ? QStringLiteral(
                      "不另存就退出吗？这些中奖人已记入审计记录，文件能写入以后，下次启动时会自动补存。")
                : QStringLiteral("不保存中奖结果就退出吗？没有保存的中奖人将会丢失。");
        const MessageBox::Answer answer = m_context.messageBox->Show(
            question, QStringLiteral("确定退出软件吗？"), MessageBox::Buttons::YesNo,
            MessageBox::Icon::Warning, MessageBox::Answer::No);
        return answer == MessageBox::Answer::Yes;
    }
}

}  // namespace korvani
