/*
 * Maps the chooser's text back to tiers by exact name. FindTier stops at the first match, while
 * IsTierRefused checks the tiers sharing the name until one is full.
 */
#include "draw/FindTier.h"

#include "config/SettingsModel.h"
#include "config/TextToNumber.h"
#include "draw/DrawState.h"

namespace korvani {

std::optional<int> FindTier(const SettingsModel& model, std::string_view chooserText) {
    if (chooserText.empty()) return std::nullopt;
    for (int k = 1; k <= kTierCount; ++k) {
        if (model.tiers[static_cast<size_t>(k - 1)].name == chooserText) return k;
    }
    return std::nullopt;
}

bool IsTierRefused(const DrawState& state, const SettingsModel& model, std::string_view chooserText) {
    if (chooserText.empty()) return false;
    // Every tier of that name counts, not only the lowest.
    for (size_t i = 0; i < static_cast<size_t>(kTierCount); ++i) {
        const TierFields& tier = model.tiers[i];
        // If tiers 2 and 5 share a name and only tier 5 is full, the name is refused although
        // FindTier gives 2.
        if (tier.name == chooserText && state.finishedMark[i] == TextToInt(tier.quota)) return true;
    }
    return false;
}

}  // namespace korvani
