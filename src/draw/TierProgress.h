#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "draw/ResultsLogRows.h"

namespace korvani {

struct DrawState;
struct SettingsModel;

// How far one named tier has come, as the operator's overview lists it.
struct TierProgressRow {
    int tier = 0;       // 1..8
    std::string name;   // GBK
    int32_t drawn = 0;  // the tier's count: winners taken less the places given back
    int32_t quota = 0;
    size_t forfeits = 0;  // forfeits of winners the results log books under this tier
};

struct EventProgress {
    std::vector<TierProgressRow> tiers;  // the named tiers, in tier order
    // Forfeits whose text names no winner of the log: their tier cannot be told from the log.
    size_t unmatchedForfeits = 0;
};

// The progress of every named tier from the live counters and the results log text (GBK).
EventProgress TierProgress(const SettingsModel& model, const DrawState& state, std::string_view resultsGbk);

// The winners of the last `count` winner lines of the log, in log order, with their forfeit marks.
std::vector<ResultRow> LastWinners(const std::vector<ResultRow>& rows, size_t count);

}  // namespace korvani
