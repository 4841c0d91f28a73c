#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "config/SettingsModel.h"

namespace korvani {

// The counters of the draws, in memory for the run. Per-tier arrays are indexed by tier - 1.
struct DrawState {
    // Ordinal within the chosen tier that the next winner gets, counted from 1.
    int32_t nextOrdinal = 1;
    // The chosen tier's quota + 1: a draw takes winners while nextOrdinal is below it.
    int32_t endOrdinal = 0;
    // Winners taken per tier; saved as jindu/计数k and restored on resume.
    std::array<int32_t, kTierCount> drawnCount{};
    // When it equals the tier's quota the tier is refused. Never saved.
    std::array<int32_t, kTierCount> finishedMark{};

    // True while entries roll (and while a draw is armed with the Stop button showing).
    bool rolling = false;
    // Winners taken by the running draw.
    int32_t drawBatch = 0;

    // The text of the progress label (GBK), empty until the first update.
    std::string progressText;
};

}  // namespace korvani
