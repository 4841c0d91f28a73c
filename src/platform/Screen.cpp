#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace korvani {

namespace {

std::optional<QSize>& ScreenSizeForTesting() {
    static std::optional<QSize> size;
    return size;
}

}  // namespace

QSize PrimaryScreenSize() {
    if (ScreenSizeForTesting()) return *ScreenSizeForTesting();
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr || screen->size().isEmpty()) return {1024, 768};
    return screen->size();
}

void SetPrimaryScreenSizeForTesting(std::optional<QSize> size) {
    ScreenSizeForTesting() = size;
}

}  // namespace korvani
