#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace korvani {

QSize PrimaryScreenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || screen->size().isEmpty()) return {1024, 768};
    return screen->size();
}

}  // namespace korvani
