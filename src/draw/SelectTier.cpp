/*
 * Moves the draw's counters in the shared state to the chosen tier and returns what the window
 * must show; a refused text returns before any counter is written.
 */
#include "draw/SelectTier.h"

#include <algorithm>
#include <limits>

#include "config/SettingsModel.h"
#include "config/TextToNumber.h"
#include "draw/DrawState.h"
#include "draw/FindTier.h"
#include "draw/ProgressText.h"

namespace korvani {

namespace {

// Adds in 64 bits, so the largest int32_t stays as it is instead of overflowing.
int32_t PlusOne(int32_t value) {
    return static_cast<int32_t>(std::min<int64_t>(int64_t{value} + 1, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t EndOrdinalForQuota(int32_t quota) {
    return PlusOne(quota);
}

TierSelection SelectTier(DrawState& state, const SettingsModel& model, std::string_view chooserText) {
    TierSelection result;
    if (IsTierRefused(state, model, chooserText)) {
        result.refusal = kTierRefusedMessage;
        return result;
    }

    state.nextOrdinal = 1;
    const std::optional<int> tier = FindTier(model, chooserText);
    if (tier) {
        // Tiers count from 1, the arrays from 0. Three drawn gives ordinal 4; a quota of 5 gives
        // end ordinal 6.
        const int32_t drawn = state.drawnCount[static_cast<size_t>(*tier - 1)];
        if (drawn > 0) {
            state.nextOrdinal = PlusOne(drawn);
            state.progressText = ProgressText(chooserText, drawn);
            result.progressText = state.progressText;
        }
    }

    result.prizeName = std::string(chooserText);
    if (tier) {
        result.pictureTier = *tier;
        state.endOrdinal = EndOrdinalForQuota(TextToInt(model.tiers[static_cast<size_t>(*tier - 1)].quota));
    }
    // With nothing drawn, this measures the text kept from before.
    result.progressWidth = ProgressLabelWidth(state.progressText);
    return result;
}

}  // namespace korvani
