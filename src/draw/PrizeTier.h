#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace korvani {

struct SettingsModel;

// One prize tier as the settings panel holds it at the moment it is read; numbers are the
// fields' texts converted and cut to integers (empty or non-numeric texts give 0).
struct PrizeTier {
    int index = 0;  // TierIndex, 1..8
    std::string name;
    int32_t quota = 0;
    int32_t perDraw = 0;
    int32_t columns = 0;
    std::array<std::string, 3> designated;  // first, second, third
};

// Reads tier `tierIndex` (1..8) from the panel's fields.
PrizeTier ReadPrizeTier(const SettingsModel& model, int tierIndex);

}  // namespace korvani
