#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "draw/DrawMessage.h"

namespace korvani {

class ParticipantPool;

// While entries roll the pool is about to change under the list.
inline constexpr DrawMessage kNonWinnersWhileRollingMessage{"正在抽奖，请先停止抽奖再查看未中奖名单！",
                                                            kCaptionInfo};

// The entries still in the pool, in pool order, as one GBK text with every entry followed by CR LF
// (the list the operator sees and saves), and where each entry starts in it. A snapshot: later
// draws do not change it.
class NonWinnerList {
public:
    NonWinnerList() = default;
    explicit NonWinnerList(const ParticipantPool& pool);

    size_t Count() const { return m_starts.empty() ? 0 : m_starts.size() - 1; }
    // Entry i without its CR LF; an empty view when i is out of range.
    std::string_view EntryAt(size_t i) const;
    // Every entry followed by CR LF.
    const std::string& Text() const { return m_text; }

    // The first entry at or after `from` that contains `needle` (GBK) at a character boundary,
    // searching on from the start when the end is reached; Count() when none does or the needle is
    // empty. A match never starts on the trail byte of a two-byte character.
    size_t Find(std::string_view needle, size_t from) const;

    // Bytes held, for the memory benchmark.
    size_t MemoryBytes() const { return m_text.capacity() + m_starts.capacity() * sizeof(size_t); }

private:
    bool EntryContains(size_t i, std::string_view needle) const;

    std::string m_text;
    std::vector<size_t> m_starts;  // Count() + 1 offsets; entry i spans starts[i] .. starts[i+1]-2
};

}  // namespace korvani
