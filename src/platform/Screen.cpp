/*
 * Answers which screen the stage is on and how large it is. The chosen screen and a test size live
 * in function-local statics that the setters replace and the getters read afresh on each call, so
 * a change shows at the next call.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace korvani {

namespace {

std::optional<QSize>& ScreenSizeForTesting() {
    static std::optional<QSize> size;
    return size;
}

// Guarded: a screen unplugged during the event is deleted by Qt.
QPointer<QScreen>& ChosenScreen() {
    static QPointer<QScreen> screen;
    return screen;
}

}  // namespace

QScreen* StageScreen() {
    // Empty when none was set or the chosen screen is gone, so the stage falls back to the primary
    // screen.
    if (QScreen* chosen = ChosenScreen()) return chosen;
    return QGuiApplication::primaryScreen();
}

void SetStageScreen(QScreen* screen) {
    ChosenScreen() = screen;
}

QSize StageScreenSize() {
    if (ScreenSizeForTesting()) return *ScreenSizeForTesting();
    const QScreen* screen = StageScreen();
    if (screen == nullptr || screen->size().isEmpty()) return {1024, 768};
    return screen->size();
}

QRect StageScreenGeometry() {
    const QScreen* screen = StageScreen();
    // The corner is the real screen's even when a test has replaced the size.
    const QPoint corner = screen != nullptr ? screen->geometry().topLeft() : QPoint();
    return {corner, StageScreenSize()};
}

void SetStageScreenSizeForTesting(std::optional<QSize> size) {
    ScreenSizeForTesting() = size;
}

}  // namespace korvani
