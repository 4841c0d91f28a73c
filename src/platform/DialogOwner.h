#pragma once

class QWidget;

namespace korvani {

// The window the program's boxes and dialogs belong to: the operator's console while one is open,
// so that nothing the operator answers shows on the audience's screen; none otherwise.
QWidget* DialogOwner();
void SetDialogOwner(QWidget* owner);

// The parent for a window a command opens: the console while one is open, else `stage`.
QWidget* DialogParent(QWidget* stage);

// Puts a window that has no owner (a list window) on the console's screen, centred over the
// console; without a console nothing changes.
void PlaceBesideDialogOwner(QWidget* window);

}  // namespace korvani
