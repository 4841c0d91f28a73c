#include "draw/NonWinnerList.h"

#include "draw/ParticipantPool.h"

namespace korvani {

NonWinnerList::NonWinnerList(const ParticipantPool& pool) {
    const size_t count = pool.Count();
    size_t bytes = 0;
    for (size_t i = 0; i < count; ++i) bytes += pool.EntryAt(i).size() + 2;
    m_text.reserve(bytes);
    m_starts.reserve(count + 1);
    for (size_t i = 0; i < count; ++i) {
        m_starts.push_back(m_text.size());
        m_text += pool.EntryAt(i);
        m_text += "\r\n";
    }
    m_starts.push_back(m_text.size());
}

std::string_view NonWinnerList::EntryAt(size_t i) const {
    if (i >= Count()) return {};
    return std::string_view(m_text).substr(m_starts[i], m_starts[i + 1] - m_starts[i] - 2);
}

bool NonWinnerList::EntryContains(size_t i, std::string_view needle) const {
    const std::string_view entry = EntryAt(i);
    if (needle.size() > entry.size()) return false;
    size_t pos = 0;
    while (pos + needle.size() <= entry.size()) {
        if (entry.compare(pos, needle.size(), needle) == 0) return true;
        // Step a whole character, so a match is only tried where a character begins.
        pos += static_cast<unsigned char>(entry[pos]) >= 0x80 ? 2 : 1;
    }
    return false;
}

size_t NonWinnerList::Find(std::string_view needle, size_t from) const {
    const size_t count = Count();
    if (needle.empty() || count == 0) return count;
    if (from >= count) from = 0;
    // Scan the whole text for the bytes first: most entries cannot match, and std::string_view::find
    // is far quicker than a walk entry by entry.
    const std::string_view text(m_text);
    const auto scan = [&](size_t begin, size_t end) -> size_t {
        size_t pos = m_starts[begin];
        const size_t stop = m_starts[end];
        while (pos < stop) {
            const size_t hit = text.find(needle, pos);
            if (hit == std::string_view::npos || hit >= stop) return count;
            // The entry holding the hit: the last start at or before it.
            size_t lo = begin, hi = end;
            while (hi - lo > 1) {
                const size_t mid = lo + (hi - lo) / 2;
                (m_starts[mid] <= hit ? lo : hi) = mid;
            }
            if (EntryContains(lo, needle)) return lo;
            pos = m_starts[lo + 1];
        }
        return count;
    };
    const size_t found = scan(from, count);
    if (found != count || from == 0) return found;
    return scan(0, from);
}

}  // namespace korvani
