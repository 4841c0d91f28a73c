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

}  // namespace korvani
