#pragma once

#include <QSize>

namespace korvani {

// Size in pixels of the primary screen; 1024 x 768 when the platform reports no screen.
QSize PrimaryScreenSize();

}  // namespace korvani
