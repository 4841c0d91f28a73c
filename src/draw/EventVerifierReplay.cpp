#include "draw/EventVerifierReplay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "draw/DrawCycle.h"
#include "draw/DrawRandom.h"
#include "draw/ParticipantPool.h"
#include "draw/RecordedDraw.h"

namespace korvani {

size_t ReplayWinners(ParticipantPool& pool, const RecordedDraw& draw,
                     const std::function<void(size_t, const ReplayedWinner&)>& winner) {
    const size_t count = draw.winners.size();
    DrawRandom random;
    random.Seed(draw.seed);
    // Without designated winners every drawn entry leaves the pool, so the positions follow from
    // the seed and the pool's count alone, and the pool gives all the entries at once.
    const bool noneDesignated = std::all_of(draw.designatedTexts.begin(), draw.designatedTexts.end(),
                                            [](const std::string& text) { return text.empty(); });
    if (!draw.allowRepeat && noneDesignated && pool.Count() >= count) {
        std::vector<size_t> positions(count);
        const size_t left = pool.Count();
        for (size_t j = 0; j < count; ++j) positions[j] = random.Next(left - j);
        std::vector<std::string_view> taken;
        pool.TakeAt(positions, taken);
        for (size_t j = 0; j < count; ++j) winner(j, {positions[j], taken[j], false});
        return count;
    }
    for (size_t j = 0; j < count; ++j) {
        if (pool.Count() == 0) return j;
        const size_t position = random.Next(pool.Count());
        // The entry stays where it is in the pool's memory once it is taken out.
        std::string_view text = pool.EntryAt(position);
        if (const std::string* designatedWinner =
                DesignatedWinnerFor(draw.first + static_cast<int64_t>(j), draw.quota, draw.designatedTexts)) {
            text = *designatedWinner;
        }
        const bool designated = IsDesignatedWinner(text, draw.designatedTexts);
        winner(j, {position, text, designated});
        RemoveDrawnEntry(pool, position, draw.allowRepeat, designated);
    }
    return count;
}

}  // namespace korvani
