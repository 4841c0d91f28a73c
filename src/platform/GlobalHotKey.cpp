#include "platform/GlobalHotKey.h"

#include "platform/ApplicationHotKey.h"
#ifdef KORVANI_HAVE_XCB
#include "platform/GlobalHotKeyX11.h"
#endif

namespace korvani {

// `window` is for platforms that tie the key to a window (RegisterHotKey on Windows); the X11
// grab and the in-program key need none.
std::unique_ptr<GlobalHotKey> CreateGlobalHotKey(QWidget* /*window*/) {
#ifdef KORVANI_HAVE_XCB
    if (std::unique_ptr<GlobalHotKey> x11 = GlobalHotKeyX11::Create()) return x11;
#endif
    return std::make_unique<ApplicationHotKey>();
}

}  // namespace korvani
