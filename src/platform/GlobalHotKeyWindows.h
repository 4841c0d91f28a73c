#pragma once

#include <QAbstractNativeEventFilter>
#include <vector>

#include "platform/GlobalHotKey.h"

namespace korvani {

// The hot key on Windows: RegisterHotKey for the GUI thread, whose WM_HOTKEY messages are taken
// from Qt's stream of native messages. The key belongs to the thread, not to a window, so it
// holds whatever becomes of the stage's native window; a held key is reported once.
class GlobalHotKeyWindows final : public GlobalHotKey, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    GlobalHotKeyWindows() = default;
    ~GlobalHotKeyWindows() override;

    // Only the function keys F1 .. F24 can be registered.
    bool Register(int qtKey) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::vector<int> m_keys;  // registered Qt keys; the Windows identifier is the index + 1
    bool m_filtering = false;
};

}  // namespace korvani
