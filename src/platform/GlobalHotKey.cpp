#include "platform/GlobalHotKey.h"

#include <QGuiApplication>

#include "platform/ApplicationHotKey.h"
#ifdef KORVANI_HAVE_XCB
#include "platform/GlobalHotKeyX11.h"
#endif
#ifdef _WIN32
#include "platform/GlobalHotKeyWindows.h"
#endif

namespace korvani {

// `window` is for platforms that would tie the key to a window; the X11 grab, the Windows hot key
// (held by the GUI thread) and the in-program key need none. Offscreen the in-program key stands in.
std::unique_ptr<GlobalHotKey> CreateGlobalHotKey([[maybe_unused]] QWidget* window) {
#ifdef _WIN32
    if (QGuiApplication::platformName() == QLatin1String("windows"))
        return std::make_unique<GlobalHotKeyWindows>();
#endif
#ifdef KORVANI_HAVE_XCB
    if (std::unique_ptr<GlobalHotKey> x11 = GlobalHotKeyX11::Create()) return x11;
#endif
    return std::make_unique<ApplicationHotKey>();
}

}  // namespace korvani
