// The reset for a new event: "软件初始化" of the stage menu.

#include "app/Reset.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QProcess>

#include "app/MainWindow.h"
#include "config/ResetTemplate.h"
#include "platform/Dialogs.h"
#include "platform/GbkText.h"

namespace korvani {

bool StartOwnExecutable() {
    return QProcess::startDetached(QCoreApplication::applicationFilePath(), {}, QDir::currentPath());
}

void ResetToDefaults(MainWindow& window, const ProgramStarter& startProgram) {
    MessageBox& box = *window.Context().messageBox;
    const QString caption = QStringLiteral("信息：");
    // The draw that rolls would be booked into the files being cleared.
    if (window.DrawRunning()) {
        box.Show(QStringLiteral("正在抽奖，请先停止抽奖再进行软件初始化！"), caption, MessageBox::Buttons::Ok,
                 MessageBox::Icon::Warning, MessageBox::Answer::Ok);
        return;
    }
    // Cancel is the default: a reflexive Enter must not clear an event under way.
    const MessageBox::Answer answer = box.Show(
        QStringLiteral("初始化以后界面布局及背景图将需要重新设置(同时抽奖进度被清除，将重新开始抽奖)！"),
        QStringLiteral("确定初始化？"), MessageBox::Buttons::OkCancel, MessageBox::Icon::None,
        MessageBox::Answer::Cancel);
    if (answer != MessageBox::Answer::Ok) return;

    const auto labelText = [&window](const char* name) {
        const auto* label = window.findChild<QLabel*>(QString::fromUtf8(name));
        return label ? ToGbk(label->text()) : std::string();
    };
    const ResetFields fields =
        ResetFieldsFrom(window.Settings(), labelText("透明标签_主标题"), labelText("透明标签_副标题"));
    const ResetResult result = window.GetEvent().Reset(fields);
    if (!result.done) {
        box.Show(QString::fromStdString(result.message), caption, MessageBox::Buttons::Ok,
                 MessageBox::Icon::Warning, MessageBox::Answer::Ok);
        return;
    }
    if (!result.message.empty()) {
        box.Show(QString::fromStdString(result.message), caption, MessageBox::Buttons::Ok,
                 MessageBox::Icon::Warning, MessageBox::Answer::Ok);
    }

    box.Show(QStringLiteral("初始化完毕，抽奖系统将重新启动！"), caption, MessageBox::Buttons::Ok,
             MessageBox::Icon::None, MessageBox::Answer::Ok);
    // The new copy registers F1 at its start; this one lets go of it first.
    window.ReleaseHotKey();
    if (startProgram) startProgram();
    // Nothing of this run may be saved into the fresh files: no close handler runs.
    window.Context().exitProgram(0);
}

void InstallResetToDefaults(MainWindow& window, ProgramStarter startProgram) {
    window.SetMenuHook(QStringLiteral("软件初始化"),
                       [&window, start = std::move(startProgram)] { ResetToDefaults(window, start); });
}

}  // namespace korvani
