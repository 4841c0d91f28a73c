#pragma once

#include <cstddef>
#include <functional>
#include <string_view>

namespace korvani {

class ParticipantPool;
struct RecordedDraw;

// One winner of a recorded draw as the replay draws it.
struct ReplayedWinner {
    size_t position = 0;    // where the seed put it in the pool left
    std::string_view text;  // the entry drawn there, or the designated winner who takes its place
    bool designated = false;
};

// Replays the winners of `draw` on `pool` as the draw cycle drew them: from the recorded seed, each
// at the position the generator gives for the pool left, with the designated winners in their
// places, each drawn entry taken out unless repeats are allowed or the winner is designated. Calls
// `winner(j, replayed)` for the j-th winner in turn (the text stays valid as long as the pool's
// entries do) and stops at the first winner for whom the pool is empty. Returns how many it drew.
size_t ReplayWinners(ParticipantPool& pool, const RecordedDraw& draw,
                     const std::function<void(size_t, const ReplayedWinner&)>& winner);

}  // namespace korvani
