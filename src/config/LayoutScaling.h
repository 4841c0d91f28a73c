#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvani {

// A saved place scaled from the screen it was saved on to the current one:
// floor((v / saved) * current), the quotient stored as a double before the product, so a place
// on an unchanged screen can come back one pixel smaller (29 on 800 -> 28), as it always has.
int32_t ScalePlace(double value, int32_t savedScreen, int32_t currentScreen);

// The saved screen size to scale from. Places written by a drag before any close have no saved
// screen size; a size of 0 or less (missing, damaged) is taken as the current size, so such
// places come back unscaled instead of at a meaningless spot.
int32_t EffectiveSavedScreen(std::string_view savedText, int32_t currentScreen);

// How much of a moved element stays inside the stage at least, so the operator can still grab it.
inline constexpr int32_t kReachableMargin = 16;

// A left (or top) for an element of the given width (or height) that leaves at least
// min(extent, kReachableMargin) pixels of it inside an area of the given size; a place that
// already does is returned as it is. An element may so lie partly past any edge, never wholly.
int32_t KeepReachable(int32_t place, int32_t extent, int32_t area);

}  // namespace korvani
