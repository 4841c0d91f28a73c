#include "platform/GlobalHotKeyX11.h"

#include <QtGui/qguiapplication_platform.h>
#include <X11/keysym.h>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <QGuiApplication>
#include <algorithm>
#include <cstdlib>

namespace korvani {

namespace {

// NumLock is Mod2 and CapsLock is Lock on every common keyboard map; a grab without them would
// miss the key whenever either is on.
constexpr uint16_t kLockCombinations[] = {0, XCB_MOD_MASK_2, XCB_MOD_MASK_LOCK,
                                          XCB_MOD_MASK_2 | XCB_MOD_MASK_LOCK};

xcb_connection_t* ApplicationConnection() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 != nullptr ? x11->connection() : nullptr;
}

std::vector<uint8_t> KeycodesOf(xcb_connection_t* connection, xcb_keysym_t keysym) {
    std::vector<uint8_t> keycodes;
    xcb_key_symbols_t* symbols = xcb_key_symbols_alloc(connection);
    if (symbols == nullptr) return keycodes;
    xcb_keycode_t* found = xcb_key_symbols_get_keycode(symbols, keysym);
    for (xcb_keycode_t* code = found; code != nullptr && *code != XCB_NO_SYMBOL; ++code) {
        keycodes.push_back(*code);
    }
    std::free(found);
    xcb_key_symbols_free(symbols);
    return keycodes;
}

}  // namespace

std::unique_ptr<GlobalHotKeyX11> GlobalHotKeyX11::Create() {
    xcb_connection_t* connection = ApplicationConnection();
    if (connection == nullptr) return nullptr;
    return std::unique_ptr<GlobalHotKeyX11>(new GlobalHotKeyX11(connection));
}

GlobalHotKeyX11::GlobalHotKeyX11(xcb_connection_t* connection) : m_connection(connection) {
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem > 0; xcb_screen_next(&it)) {
        m_roots.push_back(it.data->root);
    }
}

GlobalHotKeyX11::~GlobalHotKeyX11() {
    // The connection ends with the application; after that there is nothing left to release.
    if (ApplicationConnection() != m_connection) return;
    for (const Grab& grab : m_grabs) Ungrab(grab.keycode);
    xcb_flush(m_connection);
}

bool GlobalHotKeyX11::Register(int qtKey) {
    if (qtKey < Qt::Key_F1 || qtKey > Qt::Key_F35) return false;
    if (std::any_of(m_grabs.begin(), m_grabs.end(), [qtKey](const Grab& g) { return g.qtKey == qtKey; })) {
        return true;
    }
    const std::vector<uint8_t> keycodes =
        KeycodesOf(m_connection, static_cast<xcb_keysym_t>(XK_F1 + (qtKey - Qt::Key_F1)));
    if (keycodes.empty()) return false;

    // owner_events 0: every grabbed press is reported on the root window, also while one of
    // this program's own windows has the focus, so the filter tells them from ordinary presses.
    std::vector<xcb_void_cookie_t> cookies;
    for (uint32_t root : m_roots) {
        for (uint8_t keycode : keycodes) {
            for (uint16_t locks : kLockCombinations) {
                cookies.push_back(xcb_grab_key_checked(m_connection, 0, root, locks, keycode,
                                                       XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
            }
        }
    }
    bool granted = true;
    for (xcb_void_cookie_t cookie : cookies) {
        // BadAccess: another program holds the key.
        if (xcb_generic_error_t* error = xcb_request_check(m_connection, cookie)) {
            granted = false;
            std::free(error);
        }
    }
    if (!granted) {
        // Releases only what this program got; another program's grab stays.
        for (uint8_t keycode : keycodes) Ungrab(keycode);
        xcb_flush(m_connection);
        return false;
    }

    if (m_grabs.empty()) QCoreApplication::instance()->installNativeEventFilter(this);
    for (uint8_t keycode : keycodes) m_grabs.push_back({keycode, qtKey});
    return true;
}

bool GlobalHotKeyX11::nativeEventFilter(const QByteArray& eventType, void* message, qintptr* /*result*/) {
    if (eventType != "xcb_generic_event_t") return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    const uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) return false;
    // A release event has the same layout as a press event.
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    const auto grab = std::find_if(m_grabs.begin(), m_grabs.end(),
                                   [key](const Grab& g) { return g.keycode == key->detail; });
    if (grab == m_grabs.end()) return false;

    if (type == XCB_KEY_RELEASE) {
        // Seen wherever it is reported, so a release that went to one of this program's windows
        // still ends the auto-repeat; only releases on the root window are this filter's own.
        if (key->detail == m_heldKeycode) m_heldKeycode = 0;
        return IsRoot(key->event);
    }
    // A press reported to one of this program's windows is an ordinary key press (the key with
    // other modifiers held), which Qt handles.
    if (!IsRoot(key->event)) return false;
    if (key->detail == m_heldKeycode) return true;
    m_heldKeycode = key->detail;
    const int id = grab->qtKey;
    QMetaObject::invokeMethod(
        this, [this, id] { Q_EMIT Triggered(id); }, Qt::QueuedConnection);
    return true;
}

bool GlobalHotKeyX11::IsRoot(uint32_t window) const {
    return std::find(m_roots.begin(), m_roots.end(), window) != m_roots.end();
}

void GlobalHotKeyX11::Ungrab(uint8_t keycode) {
    for (uint32_t root : m_roots) {
        for (uint16_t locks : kLockCombinations) xcb_ungrab_key(m_connection, keycode, root, locks);
    }
}

}  // namespace korvani
