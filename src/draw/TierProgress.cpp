/*
 * Builds the per-tier standing of an event from two sources, drawn counts from the state and
 * forfeits from the results log, and picks the latest winners out of parsed log rows.
 */
#include "draw/TierProgress.h"

#include <algorithm>

#include "config/SettingsModel.h"
#include "draw/DrawState.h"
#include "draw/PrizeTier.h"

namespace korvani {

EventProgress TierProgress(const SettingsModel& model, const DrawState& state, std::string_view resultsGbk) {
    EventProgress progress;
    const std::vector<ResultRow> rows = ParseResultsLog(resultsGbk);
    for (int k = 1; k <= kTierCount; ++k) {
        const PrizeTier tier = ReadPrizeTier(model, k);
        // Skipping unnamed tiers means a row's position need not be k - 1, so forfeits are matched
        // by name below.
        if (tier.name.empty()) continue;
        progress.tiers.push_back({k, tier.name, state.drawnCount[static_cast<size_t>(k - 1)], tier.quota, 0});
    }
    for (const ResultRow& row : rows) {
        if (row.kind != ResultRow::Kind::Forfeit) continue;
        // Two tiers of one name book under the lower, as the draw does.
        const auto named =
            std::find_if(progress.tiers.begin(), progress.tiers.end(),
                         [&row](const TierProgressRow& tier) { return tier.name == row.tier; });
        if (row.tier.empty() || named == progress.tiers.end()) {
            ++progress.unmatchedForfeits;
        } else {
            ++named->forfeits;
        }
    }
    return progress;
}

std::vector<ResultRow> LastWinners(const std::vector<ResultRow>& rows, size_t count) {
    std::vector<ResultRow> winners;
    // Walks back from the newest row and then restores log order: winners A, B, C with a count of
    // 2 give B, C. Fewer winners than `count` are all returned.
    for (auto it = rows.rbegin(); it != rows.rend() && winners.size() < count; ++it) {
        if (it->kind == ResultRow::Kind::Winner) winners.push_back(*it);
    }
    std::reverse(winners.begin(), winners.end());
    return winners;
}

}  // namespace korvani
