/*
 * Turns one tier's settings texts into typed values, without checking their range, so negative
 * quotas are left to the callers.
 */
#include "draw/PrizeTier.h"

#include "config/SettingsModel.h"
#include "config/TextToNumber.h"

namespace korvani {

PrizeTier ReadPrizeTier(const SettingsModel& model, int tierIndex) {
    // Tiers count from 1 but are stored from 0.
    const TierFields& fields = model.tiers.at(static_cast<size_t>(tierIndex - 1));
    PrizeTier tier;
    tier.index = tierIndex;
    tier.name = fields.name;
    tier.quota = TextToInt(fields.quota);
    tier.perDraw = TextToInt(fields.perDraw);
    tier.columns = TextToInt(fields.columns);
    tier.designated = fields.designated;
    return tier;
}

}  // namespace korvani
