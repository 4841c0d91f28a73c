// The close request: the close box and the menu item "退出".

#include "draw/Shutdown.h"

#include <QCloseEvent>

#include "app/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/GbkText.h"
#include "platform/Screen.h"

namespace korvani {

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool MainWindow::CloseMainWindow() {
    // A second request while the confirmation is up waits for the first.
    if (m_closing) return false;
    m_closing = true;

    ClosingSettings settings;
    const QSize screen = PrimaryScreenSize();
    settings.screenWidth = screen.width();
    settings.screenHeight = screen.height();
    for (int i = 0; i < kStageElementCount; ++i) {
        const QWidget* widget = ElementWidget(static_cast<StageElement>(i));
        settings.places[static_cast<size_t>(i)] = {widget->x(), widget->y()};
    }
    // The settings panel writes every edit into the live settings at once.
    settings.maskOn = m_settings.maskOn;
    settings.maskFrom = m_settings.maskFrom;
    settings.maskTo = m_settings.maskTo;
    settings.maskText = m_settings.maskText;
    SaveClosingSettings(m_config, settings);

    const MessageBox::Answer answer =
        m_context.messageBox->Show(Utf8(kExitQuestion), Utf8(kExitCaption), MessageBox::Buttons::OkCancel,
                                   MessageBox::Icon::None, MessageBox::Answer::Ok);
    if (answer != MessageBox::Answer::Ok) {
        m_closing = false;
        return false;
    }
    const LocalDateTime now = m_context.localTime ? m_context.localTime() : CurrentLocalDateTime();
    // A run that ends before its session line was written still leaves it in the record it archives.
    m_audit.FlushSession();
    SaveProgressAndArchive(m_context.appDir, m_records, m_config, m_drawState, now);
    m_context.exitProgram(0);
    return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (CloseMainWindow()) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace korvani
