#pragma once

#include <QAbstractNativeEventFilter>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/GlobalHotKey.h"

struct xcb_connection_t;

namespace korvani {

// The hot key on an X server: the key is grabbed on the root window of every screen, alone and
// with NumLock and/or CapsLock held (X counts those as modifiers), and its presses are taken
// from Qt's stream of native events.
class GlobalHotKeyX11 final : public GlobalHotKey, public QAbstractNativeEventFilter {
    Q_OBJECT

public:
    // Nothing when the program does not run on an X server (offscreen there is no connection).
    static std::unique_ptr<GlobalHotKeyX11> Create();
    ~GlobalHotKeyX11() override;

    // Only the function keys F1 .. F35 can be registered.
    bool Register(int qtKey) override;
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    struct Grab {
        uint8_t keycode;
        int qtKey;
    };

    explicit GlobalHotKeyX11(xcb_connection_t* connection);
    bool IsRoot(uint32_t window) const;
    void Ungrab(uint8_t keycode);

    xcb_connection_t* m_connection;
    std::vector<uint32_t> m_roots;
    std::vector<Grab> m_grabs;
    uint8_t m_heldKeycode = 0;  // the grabbed key that is down: further presses are auto-repeat
};

}  // namespace korvani
