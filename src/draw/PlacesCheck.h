#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvani {

struct DrawState;
struct SettingsModel;

// One tier's places still to be given: its quota, the winners it has taken, and how many of the
// rest must come out of the pool (a designated winner still to come takes none).
struct TierPlaces {
    int tier = 0;      // 1..8
    std::string name;  // GBK
    int64_t quota = 0;
    int64_t drawn = 0;
    int64_t fromPool = 0;
};

// The tiers promise more winners than the pool still holds.
struct PlacesShortfall {
    std::vector<TierPlaces> tiers;  // the tiers with places left, in tier order
    int64_t places = 0;             // their places that need an entry of the pool, together
    size_t pool = 0;
};

// The places every tier the chooser can reach (named; of equal names the lowest) still has to
// give, against the entries the pool holds. Nothing when the pool holds enough, or when repeats
// are allowed (winners then stay in the pool).
std::optional<PlacesShortfall> FindPlacesShortfall(const SettingsModel& model, const DrawState& state,
                                                   size_t poolCount);

// A draw asks for more winners than the pool holds: it can give only `possible` of `wanted`.
struct DrawShortfall {
    int64_t wanted = 0;
    int64_t possible = 0;
    size_t pool = 0;
};

// The winners one draw takes: the per-draw count, within the places its tier has left from
// `nextOrdinal` up to `endOrdinal` (quota + 1), as far as the pool reaches. A designated winner
// leaves the drawn entry in the pool; with repeats allowed the pool never shrinks. Nothing when
// the draw gets every winner it asks for.
std::optional<DrawShortfall> FindDrawShortfall(int32_t perDraw, int32_t nextOrdinal, int32_t endOrdinal,
                                               const std::array<std::string, 3>& designated, bool allowRepeat,
                                               size_t poolCount);

// What the operator is told before such a draw rolls (UTF-8).
std::string DrawShortfallText(const DrawShortfall& shortfall);

}  // namespace korvani
