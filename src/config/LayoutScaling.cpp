/*
 * Converts saved and designed places, sizes and font points to the current screen or window, and
 * pulls a place back within reach. The functions keep no state and compute in double or 64 bits,
 * then limit the result before narrowing it to int32_t.
 */
#include "config/LayoutScaling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/TextToNumber.h"

namespace korvani {

int32_t ScalePlace(double value, int32_t savedScreen, int32_t currentScreen) {
    const double quotient = value / static_cast<double>(savedScreen);
    const double scaled = std::floor(quotient * static_cast<double>(currentScreen));
    // A saved screen of 0 makes the quotient infinite or NaN, which must be caught before the cast
    // because converting it would be undefined.
    if (!std::isfinite(scaled)) return 0;
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(scaled, kMin, kMax));
}

int32_t ScaleSize(int32_t value, int32_t savedScreen, int32_t currentScreen) {
    if (value <= 0) return 0;
    if (savedScreen <= 0 || currentScreen <= 0 || savedScreen == currentScreen) return value;
    const double scaled = std::round(static_cast<double>(value) * currentScreen / savedScreen);
    return static_cast<int32_t>(
        std::clamp(scaled, 0.0, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

// For a positive current screen the result is positive too, so ScalePlace can divide by it.
int32_t EffectiveSavedScreen(std::string_view savedText, int32_t currentScreen) {
    const int32_t saved = TextToInt(savedText);
    return saved > 0 ? saved : currentScreen;
}

// With extent 100 and area 800, 16 pixels are kept, so places run from -84 to 784 and 900 becomes
// 784.
int32_t KeepReachable(int32_t place, int32_t extent, int32_t area) {
    const int64_t keep =
        std::clamp<int64_t>(std::min<int64_t>(extent, kReachableMargin), 0, std::max(area, 0));
    const int64_t lowest = keep - std::max<int64_t>(extent, 0);
    // A negative area could put the upper bound below the lower one, which std::clamp does not
    // allow.
    const int64_t highest = std::max<int64_t>(lowest, static_cast<int64_t>(area) - keep);
    return static_cast<int32_t>(std::clamp<int64_t>(place, lowest, highest));
}

namespace {

int32_t ScaledRound(int32_t value, int32_t actual, int32_t design) {
    const double scaled =
        std::round(static_cast<double>(value) * static_cast<double>(actual) / static_cast<double>(design));
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(scaled, -kMax, kMax));
}

}  // namespace

// Each number is rounded by itself, so a right edge can shift: left 1 and width 1 at half width
// both round from 0.5 to 1.
DesignRect ScaleDesignRect(const DesignRect& design, int32_t windowWidth, int32_t windowHeight) {
    const int32_t w = std::max(windowWidth, 0);
    const int32_t h = std::max(windowHeight, 0);
    return {ScaledRound(design.left, w, kDesignWidth), ScaledRound(design.top, h, kDesignHeight),
            ScaledRound(design.width, w, kDesignWidth), ScaledRound(design.height, h, kDesignHeight)};
}

int32_t ScaleDesignFontPoints(double designPoints, int32_t windowHeight) {
    const double scaled = std::round(designPoints * std::max(windowHeight, 0) / kDesignHeight);
    // A window height of 0 or less scales to 0 and ends here as 1 point.
    if (!std::isfinite(scaled) || scaled < 1) return 1;
    return static_cast<int32_t>(std::min(scaled, 4096.0));
}

}  // namespace korvani
