/*
 * Copies the non-empty tier names in order, so a chooser index can differ from the tier's index.
 */
#include "draw/FillTierChooser.h"

#include "config/SettingsModel.h"

namespace korvani {

std::vector<std::string> FillTierChooser(const SettingsModel& model) {
    std::vector<std::string> names;
    for (const TierFields& tier : model.tiers) {
        if (!tier.name.empty()) names.push_back(tier.name);
    }
    return names;
}

}  // namespace korvani
