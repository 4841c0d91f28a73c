// The close request: the close box and the menu item "退出".

#include "draw/Shutdown.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QLineEdit>

#include "app/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/GbkText.h"
#include "platform/Screen.h"

namespace korvani {

namespace {

QString Utf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// A masking field as the settings panel shows it, or the settings' own text when the panel has
// no such field. An unchanged text keeps its stored bytes.
std::string FieldBytes(const QWidget* panel, const char* name, const std::string& stored) {
    const auto* field = panel->findChild<QLineEdit*>(QString::fromUtf8(name));
    if (field == nullptr || field->text() == FromGbk(stored)) return stored;
    return ToGbk(field->text());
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
    const auto* maskBox = m_settingsFrame->findChild<QCheckBox*>(QStringLiteral("选择框_屏蔽"));
    settings.maskOn = maskBox != nullptr ? maskBox->isChecked() : m_settings.maskOn;
    settings.maskFrom = FieldBytes(m_settingsFrame, "编辑框_屏蔽左", m_settings.maskFrom);
    settings.maskTo = FieldBytes(m_settingsFrame, "编辑框_屏蔽右", m_settings.maskTo);
    settings.maskText = FieldBytes(m_settingsFrame, "编辑框_屏蔽字符", m_settings.maskText);
    SaveClosingSettings(m_config, settings);

    const MessageBox::Answer answer =
        m_context.messageBox->Show(Utf8(kExitQuestion), Utf8(kExitCaption), MessageBox::Buttons::OkCancel,
                                   MessageBox::Icon::None, MessageBox::Answer::Ok);
    if (answer != MessageBox::Answer::Ok) {
        m_closing = false;
        return false;
    }
    const LocalDateTime now = m_context.localTime ? m_context.localTime() : CurrentLocalDateTime();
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
