#pragma once

#include <QAbstractNativeEventFilter>
#include <QPointer>
#include <QWidget>
#include <vector>

#include "platform/GlobalHotKey.h"

namespace korvani {

// The hot key on Windows: RegisterHotKey on the main window, whose WM_HOTKEY messages are taken
// from Qt's stream of native messages. Windows sends one message a press, auto-repeat included,
// so a held key is reported once until it is released.
class GlobalHotKeyWindows final : public GlobalHotKey, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    explicit GlobalHotKeyWindows(QWidget* window);
    ~GlobalHotKeyWindows() override;

    // Only the function keys F1 .. F24 can be registered.
    bool Register(int qtKey) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    QPointer<QWidget> m_window;
    std::vector<int> m_keys;  // registered Qt keys; the Windows identifier is the index + 1
    bool m_filtering = false;
};

}  // namespace korvani
