/*
 * Keeps the one window that dialogs belong to and derives from it the parent and position of other
 * windows.
 */
#include "platform/DialogOwner.h"

#include <QPointer>
#include <QScreen>
#include <QWidget>

namespace korvani {

namespace {

QPointer<QWidget>& Owner() {
    // QPointer turns null by itself when the window is destroyed, so no caller gets a dangling
    // owner.
    static QPointer<QWidget> owner;
    return owner;
}

}  // namespace

QWidget* DialogOwner() {
    return Owner().data();
}

void SetDialogOwner(QWidget* owner) {
    Owner() = owner;
}

QWidget* DialogParent(QWidget* stage) {
    QWidget* owner = DialogOwner();
    return owner != nullptr ? owner : stage;
}

void PlaceBesideDialogOwner(QWidget* window) {
    QWidget* owner = DialogOwner();
    if (owner == nullptr || window == nullptr) return;
    if (QScreen* screen = owner->screen()) window->setScreen(screen);
    QRect place = window->frameGeometry();
    place.moveCenter(owner->frameGeometry().center());
    // move() sets the corner of the frame, so the centring above uses frame geometry too.
    window->move(place.topLeft());
}

}  // namespace korvani
