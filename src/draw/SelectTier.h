#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "draw/DrawMessage.h"

namespace korvani {

struct DrawState;
struct SettingsModel;

// What the window shows after the operator picks an item of the tier chooser.
struct TierSelection {
    // Set when the tier is refused: show it, and nothing else changes.
    std::optional<DrawMessage> refusal;
    // Otherwise, in this order: give the focus to the Start button; set the progress label to
    // progressText when it is set (it keeps its text otherwise); hide the winner line and the
    // congratulation line; set the prize-name label to prizeName; when pictureTier is set, load
    // that tier's prize picture (a missing file gives an empty picture), else keep the picture;
    // show the picture and the prize-name label if the picture decodes, hide both otherwise; set
    // the progress label's width to progressWidth.
    std::optional<std::string> progressText;  // GBK
    std::string prizeName;                    // GBK, the chooser's text
    std::optional<int> pictureTier;           // 1..8
    int32_t progressWidth = 0;
};

// Sets the counters for the chosen tier: the next winner continues from the tier's count, and the
// tier's quota bounds the draw. A text that names no tier resets the ordinal to 1 and keeps the
// previous bound and picture.
TierSelection SelectTier(DrawState& state, const SettingsModel& model, std::string_view chooserText);

// The bound of a draw for a quota: quota + 1, kept within 32 bits.
int32_t EndOrdinalForQuota(int32_t quota);

}  // namespace korvani
