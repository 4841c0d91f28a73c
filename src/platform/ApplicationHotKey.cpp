#include "platform/ApplicationHotKey.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <algorithm>

namespace korvani {

bool ApplicationHotKey::Register(int qtKey) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr) return false;
    if (std::find(m_keys.begin(), m_keys.end(), qtKey) != m_keys.end()) return true;
    if (m_keys.empty()) app->installEventFilter(this);
    m_keys.push_back(qtKey);
    return true;
}

bool ApplicationHotKey::eventFilter(QObject* watched, QEvent* event) {
    // A key press reaches the native window first and then the widget with the focus; counting
    // it at the widget counts it once.
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
    const auto* keyEvent = static_cast<const QKeyEvent*>(event);
    constexpr Qt::KeyboardModifiers kHeldKeys =
        Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if ((keyEvent->modifiers() & kHeldKeys) != 0) return false;
    const int key = keyEvent->key();
    if (std::find(m_keys.begin(), m_keys.end(), key) == m_keys.end()) return false;
    if (!keyEvent->isAutoRepeat()) {
        QMetaObject::invokeMethod(
            this, [this, key] { Q_EMIT Triggered(key); }, Qt::QueuedConnection);
    }
    return true;
}

}  // namespace korvani
