// The close request: the close box and the menu item "退出".

#include "draw/Shutdown.h"

#include <QCloseEvent>
#include <QTimer>
#include <algorithm>

#include "app/MainWindow.h"
#include "platform/Clock.h"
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

    // The draw holds still while the operator decides: no frame and no auto-stop may draw and
    // book winners behind the box, only for them to be saved and archived by an OK.
    const bool frameDue = m_frameTimer->isActive();
    const int autoStopLeft = m_autoStopTimer->isActive() ? std::max(0, m_autoStopTimer->remainingTime()) : -1;
    m_frameTimer->stop();
    m_autoStopTimer->stop();

    const MessageBox::Answer answer =
        m_context.messageBox->Show(Utf8(kExitQuestion), Utf8(kExitCaption), MessageBox::Buttons::OkCancel,
                                   MessageBox::Icon::None, MessageBox::Answer::Ok);
    if (answer != MessageBox::Answer::Ok) {
        m_closing = false;
        // The draw goes on where it stood.
        if (frameDue) {
            m_nextFrameAt = m_context.clock->Milliseconds();
            m_frameTimer->start(0);
        }
        if (autoStopLeft >= 0) m_autoStopTimer->start(autoStopLeft);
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
