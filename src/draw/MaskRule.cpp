/*
 * Builds the text shown for a winner by cutting a byte range out of it and putting the mask text
 * there, when the settings ask for it.
 */
#include "draw/MaskRule.h"

#include <algorithm>

#include "config/SettingsModel.h"
#include "config/TextToNumber.h"

namespace korvani {

std::string MaskRule(std::string_view text, int32_t maskFrom, int32_t maskTo, std::string_view maskText) {
    // 64-bit arithmetic: the fields may hold any 32-bit value.
    const int64_t len = static_cast<int64_t>(text.size());
    const int64_t c = std::clamp<int64_t>(int64_t{maskFrom} - 1, 0, len);
    const int64_t hidden = int64_t{maskTo} - int64_t{maskFrom} + 1;
    // Capped at the bytes after c, so the last substr stays in range: "ABCDEFGH" with 3 to 5 gives
    // c = 2, removed = 3 and "AB" + mask + "FGH".
    const int64_t removed = hidden > 0 ? std::min(hidden, len - c) : 0;

    std::string out;
    out.reserve(text.size() + maskText.size());
    out.append(text.substr(0, static_cast<size_t>(c)));
    out.append(maskText);
    out.append(text.substr(static_cast<size_t>(c + removed)));
    return out;
}

std::string ShownWinnerText(const SettingsModel& model, std::string_view winner) {
    if (!model.maskOn) return std::string(winner);
    return MaskRule(winner, TextToInt(model.maskFrom), TextToInt(model.maskTo), model.maskText);
}

}  // namespace korvani
