#include "config/LayoutScaling.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "config/TextToNumber.h"

namespace korvani {

int32_t ScalePlace(double value, int32_t savedScreen, int32_t currentScreen) {
    const double quotient = value / static_cast<double>(savedScreen);
    const double scaled = std::floor(quotient * static_cast<double>(currentScreen));
    if (!std::isfinite(scaled)) return 0;
    constexpr double kMin = std::numeric_limits<int32_t>::min();
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(std::clamp(scaled, kMin, kMax));
}

int32_t EffectiveSavedScreen(std::string_view savedText, int32_t currentScreen) {
    const int32_t saved = TextToInt(savedText);
    return saved > 0 ? saved : currentScreen;
}

}  // namespace korvani
