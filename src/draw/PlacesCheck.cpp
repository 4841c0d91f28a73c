/*
 * Weighs the winners still to be given against the entries left in the pool, once over the tiers
 * as a whole and once for a single draw. Both checks ask DesignatedWinnerFor about an ordinal, and
 * a non-null answer means that place costs the pool nothing. The first check sums demand and
 * compares totals, while the second walks the draw winner by winner, because there the moment the
 * pool runs dry matters. Neither changes the settings or the state, and an empty result means
 * there is no shortfall to report.
 */
#include "draw/PlacesCheck.h"

#include <algorithm>

#include "config/SettingsModel.h"
#include "draw/DrawCycle.h"
#include "draw/DrawState.h"
#include "draw/FindTier.h"
#include "draw/PrizeTier.h"

namespace korvani {

namespace {

// Of the ordinals after `drawn` up to `quota`, those a designated winner takes.
int64_t DesignatedStillToCome(int64_t drawn, int64_t quota, const std::array<std::string, 3>& designated) {
    int64_t count = 0;
    // Looks no further back than the last three places: quota 10 with 4 drawn tests 8, 9 and 10,
    // with 8 drawn just 9 and 10.
    for (int64_t ordinal = std::max(drawn + 1, quota - 2); ordinal <= quota; ++ordinal) {
        if (DesignatedWinnerFor(ordinal, quota, designated) != nullptr) ++count;
    }
    return count;
}

}  // namespace

std::optional<PlacesShortfall> FindPlacesShortfall(const SettingsModel& model, const DrawState& state,
                                                   size_t poolCount) {
    if (model.allowRepeat) return std::nullopt;
    PlacesShortfall out;
    out.pool = poolCount;
    for (int k = 1; k <= kTierCount; ++k) {
        const PrizeTier tier = ReadPrizeTier(model, k);
        // A tier the chooser cannot reach gives no winners.
        if (tier.name.empty() || FindTier(model, tier.name) != k) continue;
        const int64_t quota = std::max<int64_t>(tier.quota, 0);
        const int64_t drawn = std::max<int64_t>(state.drawnCount[static_cast<size_t>(k - 1)], 0);
        // A tier drawn past its quota is skipped, since its negative remainder would hide demand
        // from other tiers.
        if (quota <= drawn) continue;
        TierPlaces places{k, tier.name, quota, drawn, 0};
        // Quota 10 with 7 drawn and one designated winner to come needs 10 - 7 - 1 = 2 entries.
        places.fromPool = quota - drawn - DesignatedStillToCome(drawn, quota, tier.designated);
        out.places += places.fromPool;
        out.tiers.push_back(std::move(places));
    }
    if (out.places <= static_cast<int64_t>(poolCount)) return std::nullopt;
    return out;
}

std::optional<DrawShortfall> FindDrawShortfall(int32_t perDraw, int32_t nextOrdinal, int32_t endOrdinal,
                                               const std::array<std::string, 3>& designated, bool allowRepeat,
                                               size_t poolCount) {
    DrawShortfall out;
    out.pool = poolCount;
    // Widened before subtracting, so the smallest int32_t cannot overflow.
    const int64_t quota = int64_t{endOrdinal} - 1;
    out.wanted = std::max<int64_t>(0, std::min<int64_t>(perDraw, int64_t{endOrdinal} - nextOrdinal));
    // The final selection's own steps: a winner needs an entry to draw, and only a winner drawn from
    // the pool leaves it.
    size_t left = poolCount;
    // An empty pool stops even a designated winner. With 1 entry and ordinals 8 to 10 wanted, of
    // which 8 alone is designated, 8 keeps the entry, 9 takes it and 10 is not reached: 2 of 3.
    for (int64_t ordinal = nextOrdinal; ordinal < int64_t{nextOrdinal} + out.wanted && left > 0; ++ordinal) {
        ++out.possible;
        if (!allowRepeat && DesignatedWinnerFor(ordinal, quota, designated) == nullptr) --left;
    }
    if (out.possible >= out.wanted) return std::nullopt;
    return out;
}

std::string DrawShortfallText(const DrawShortfall& shortfall) {
    return "本次要抽取" + std::to_string(shortfall.wanted) + "名，但抽奖名单里只剩" +
           std::to_string(shortfall.pool) + "人，本次只能抽出" + std::to_string(shortfall.possible) +
           "名。\n\n点“确定”后照常抽取剩下的人。";
}

}  // namespace korvani
