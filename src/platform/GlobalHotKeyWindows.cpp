#include "platform/GlobalHotKeyWindows.h"

#include <windows.h>

#include <QCoreApplication>
#include <QMetaObject>
#include <algorithm>

namespace korvani {

namespace {

// MOD_NOREPEAT keeps a held key from sending a message for each auto-repeat (Windows 7 and later).
constexpr UINT kModifiers = MOD_NOREPEAT;

}  // namespace

GlobalHotKeyWindows::~GlobalHotKeyWindows() {
    if (m_filtering && QCoreApplication::instance() != nullptr)
        QCoreApplication::instance()->removeNativeEventFilter(this);
    for (size_t i = 0; i < m_keys.size(); ++i) ::UnregisterHotKey(nullptr, static_cast<int>(i + 1));
}

bool GlobalHotKeyWindows::Register(int qtKey) {
    if (qtKey < Qt::Key_F1 || qtKey > Qt::Key_F24) return false;
    if (std::find(m_keys.begin(), m_keys.end(), qtKey) != m_keys.end()) return true;
    const int id = static_cast<int>(m_keys.size() + 1);
    // No window: the messages go to this thread's queue. Fails when another program holds the key.
    if (!::RegisterHotKey(nullptr, id, kModifiers, VK_F1 + static_cast<UINT>(qtKey - Qt::Key_F1)))
        return false;
    m_keys.push_back(qtKey);
    if (!m_filtering) {
        QCoreApplication::instance()->installNativeEventFilter(this);
        m_filtering = true;
    }
    return true;
}

bool GlobalHotKeyWindows::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "windows_generic_MSG") return false;
    const MSG* msg = static_cast<const MSG*>(message);
    if (msg->message != WM_HOTKEY || msg->hwnd != nullptr) return false;
    const WPARAM index = msg->wParam;
    if (index < 1 || index > m_keys.size()) return false;
    const int qtKey = m_keys[index - 1];
    // Reported from the event loop, so a handler may open a modal window.
    QMetaObject::invokeMethod(
        this, [this, qtKey] { Q_EMIT Triggered(qtKey); }, Qt::QueuedConnection);
    return true;
}

}  // namespace korvani
