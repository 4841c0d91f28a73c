#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace korvani {

// A saved place scaled from the screen it was saved on to the current one:
// floor((v / saved) * current), the quotient stored as a double before the product, so a place
// on an unchanged screen can come back one pixel smaller (29 on 800 -> 28), as it always has.
int32_t ScalePlace(double value, int32_t savedScreen, int32_t currentScreen);

// A size set in pixels on the saved screen, for the current one: in proportion, rounded to the
// nearest pixel, so an unchanged screen keeps it exactly. Never below 0.
int32_t ScaleSize(int32_t value, int32_t savedScreen, int32_t currentScreen);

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

// The stage is designed for a 1000 x 760 window; its default layout and design fonts follow the
// real window.
inline constexpr int32_t kDesignWidth = 1000;
inline constexpr int32_t kDesignHeight = 760;

struct DesignRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const DesignRect&, const DesignRect&) = default;
};

// A design place (left, top, width, height) on a window of the given size: lefts and widths times
// windowWidth / 1000, tops and heights times windowHeight / 760, each rounded to the nearest pixel.
DesignRect ScaleDesignRect(const DesignRect& design, int32_t windowWidth, int32_t windowHeight);

// A design font size (in points) for a window of the given height: points x windowHeight / 760,
// rounded to the nearest point and never below 1. Every window that shows design fonts on the stage
// scales them with this.
int32_t ScaleDesignFontPoints(double designPoints, int32_t windowHeight);

}  // namespace korvani
