#pragma once

#include <QSize>
#include <optional>

namespace korvani {

// Size in pixels of the primary screen; 1024 x 768 when the platform reports no screen.
QSize PrimaryScreenSize();

// Makes PrimaryScreenSize report `size` (nothing: the real screen again), so a test lays the stage
// out for a screen the test machine does not have.
void SetPrimaryScreenSizeForTesting(std::optional<QSize> size);

}  // namespace korvani
