#pragma once

#include <QRect>
#include <QSize>
#include <optional>

class QScreen;

namespace korvani {

// The screen the audience watches: the primary screen, unless the program has put the stage on
// another one (a projector beside the operator's laptop).
QScreen* StageScreen();
// Puts the stage's screen; nothing: the primary screen again.
void SetStageScreen(QScreen* screen);

// Size in pixels of the stage's screen; 1024 x 768 when the platform reports no screen.
QSize StageScreenSize();
// The stage screen's place on the desktop: a full-screen stage covers exactly this.
QRect StageScreenGeometry();

// Makes StageScreenSize report `size` (nothing: the real screen again), so a test lays the stage
// out for a screen the test machine does not have.
void SetStageScreenSizeForTesting(std::optional<QSize> size);

}  // namespace korvani
