// Taking entries out of the pool: one at a position (a winner), several at positions in turn (the
// winners of a draw replayed), or one per line of a progress file (resuming an event).

#include <array>

#include "draw/ParticipantPoolImpl.h"

namespace korvani {

namespace {

// A hint that the bytes at `p` are wanted soon: memory reached at random is asked for several
// places at once instead of one after another. Nothing where the compiler has no such hint.
void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(p);
#else
    static_cast<void>(p);
#endif
}

uint64_t Mix(uint64_t x) {
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return x;
}

uint64_t HashBytes(std::string_view text) {
    const char* p = text.data();
    size_t n = text.size();
    uint64_t h = 0x9e3779b97f4a7c15ULL ^ n;
    for (; n > 8; p += 8, n -= 8) {
        uint64_t word;
        std::memcpy(&word, p, 8);
        h = Mix(h ^ word);
    }
    // The last 1 to 8 bytes, read so that every byte counts.
    uint64_t last = 0;
    if (n >= 4) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        last = (uint64_t{head} << 32) | tail;
    } else if (n > 0) {
        last = (uint64_t{static_cast<unsigned char>(p[0])} << 16) |
               (uint64_t{static_cast<unsigned char>(p[n / 2])} << 8) | static_cast<unsigned char>(p[n - 1]);
    }
    return Mix(h ^ last);
}

// How many entries equal to each text are still to be taken out. Looking up a text that is not
// wanted, the usual case in a pass over millions of entries, mostly stops at a small bit filter
// that stays in the cache. The table numbers the lines in 32 bits, which keeps it small.
class LineCounts {
public:
    static constexpr size_t kMaxLines = std::numeric_limits<uint32_t>::max() - 1;

    // `lines`: `count` texts, at most kMaxLines; they stay in place while this is used.
    LineCounts(const std::string_view* lines, size_t count) : m_lines(lines) {
        size_t wanted = 0;
        for (size_t i = 0; i < count; ++i) wanted += lines[i].empty() ? 0 : 1;
        m_slots.assign(std::bit_ceil(std::max<size_t>(16, wanted * 2)), Slot{});
        const size_t filterBits = std::clamp<size_t>(std::bit_ceil(wanted * 16), 64, size_t{1} << 24);
        m_filter.assign(filterBits / 64, 0);
        m_filterShift = static_cast<unsigned>(64 - std::countr_zero(filterBits));
        // A block of lines at a time: their hashes first, with their slots and filter words asked
        // for, then each added in turn.
        constexpr size_t kBlock = 64;
        std::array<uint64_t, kBlock> hashes{};
        for (size_t from = 0; from < count; from += kBlock) {
            const size_t block = std::min(kBlock, count - from);
            for (size_t k = 0; k < block; ++k) {
                if (lines[from + k].empty()) continue;
                hashes[k] = HashBytes(lines[from + k]);
                PrefetchSlot(hashes[k]);
                PrefetchFilter(hashes[k]);
            }
            for (size_t k = 0; k < block; ++k) {
                if (!lines[from + k].empty()) Add(from + k, hashes[k]);
            }
        }
    }

    size_t Total() const { return m_total; }

    // A lookup goes in steps, so that the memory of many lookups can be asked for together: a text
    // of no wanted length is passed over unhashed; then the filter, whose bits PrefetchFilter asks
    // for; then the table, whose slot, line and text the Prefetch calls ask for in turn.
    bool HasLength(std::string_view entry) const {
        return ((m_lengths >> std::min<size_t>(entry.size(), 63)) & 1) != 0;
    }
    void PrefetchFilter(uint64_t h) const {
        Prefetch(&m_filter[FilterBit(h, 0) / 64]);
        Prefetch(&m_filter[FilterBit(h, 1) / 64]);
    }
    bool InFilter(uint64_t h) const {
        const size_t a = FilterBit(h, 0);
        const size_t b = FilterBit(h, 1);
        return ((m_filter[a / 64] >> (a % 64)) & (m_filter[b / 64] >> (b % 64)) & 1) != 0;
    }
    void PrefetchSlot(uint64_t h) const { Prefetch(&m_slots[h & (m_slots.size() - 1)]); }
    void PrefetchSlotLine(uint64_t h) const {
        const Slot& slot = m_slots[h & (m_slots.size() - 1)];
        if (slot.line != 0) Prefetch(m_lines + slot.line - 1);
    }
    void PrefetchSlotText(uint64_t h) const {
        const Slot& slot = m_slots[h & (m_slots.size() - 1)];
        if (slot.line != 0) Prefetch(m_lines[slot.line - 1].data());
    }

    // The remaining count for an entry whose hash is `h`; null when no line names it.
    uint32_t* FindInTable(std::string_view entry, uint64_t h) {
        for (size_t i = h & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.line == 0) return nullptr;
            if (slot.hash == h && m_lines[slot.line - 1] == entry) return &slot.remaining;
        }
    }

private:
    struct Slot {
        uint64_t hash = 0;
        uint32_t line = 0;  // 1 + the index of the first line with the text; 0 while the slot is free
        uint32_t remaining = 0;
    };

    size_t FilterBit(uint64_t h, int which) const {
        return which == 0 ? h >> m_filterShift : (h >> 8) & ((m_filter.size() * 64) - 1);
    }

    void Add(size_t index, uint64_t h) {
        const std::string_view line = m_lines[index];
        m_lengths |= uint64_t{1} << std::min<size_t>(line.size(), 63);
        for (int which = 0; which < 2; ++which) {
            const size_t bit = FilterBit(h, which);
            m_filter[bit / 64] |= uint64_t{1} << (bit % 64);
        }
        ++m_total;
        for (size_t i = h & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.line == 0) {
                slot = Slot{h, static_cast<uint32_t>(index + 1), 1};
                return;
            }
            if (slot.hash == h && m_lines[slot.line - 1] == line) {
                ++slot.remaining;
                return;
            }
        }
    }

    const std::string_view* m_lines;
    // Large, and filled at random: on huge pages where the system offers them.
    BigVector<Slot> m_slots;
    BigVector<uint64_t> m_filter;
    unsigned m_filterShift = 58;
    uint64_t m_lengths = 0;  // bit min(length, 63) set for every wanted text
    size_t m_total = 0;
};

size_t g_linesAtOnce = LineCounts::kMaxLines;

}  // namespace

void ParticipantPool::SetLinesAtOnceForTesting(size_t lines) {
    g_linesAtOnce = lines == 0 ? LineCounts::kMaxLines : std::min(lines, LineCounts::kMaxLines);
}

void ParticipantPool::RemoveAt(size_t p) {
    if (m_impl == nullptr || p >= m_impl->aliveCount) return;
    m_impl->TakePresent(p);
}

void ParticipantPool::TakeAt(const std::vector<size_t>& positions, std::vector<std::string_view>& taken) {
    taken.assign(positions.size(), std::string_view());
    if (m_impl == nullptr) return;
    Impl& impl = *m_impl;
    constexpr size_t kNone = std::numeric_limits<size_t>::max();
    std::vector<size_t> indexes(positions.size(), kNone);
    for (size_t k = 0; k < positions.size(); ++k) {
        if (positions[k] >= impl.aliveCount) continue;
        const size_t index = impl.TakePresent(positions[k]);
        indexes[k] = index;
        // Where the entry and the one before it end: asked for while the next one is looked up.
        if (impl.wide) {
            Prefetch(impl.ends64.data() + index);
            if (index > 0) Prefetch(impl.ends64.data() + index - 1);
        } else {
            Prefetch(impl.ends32.data() + index);
            if (index > 0) Prefetch(impl.ends32.data() + index - 1);
        }
    }
    for (size_t k = 0; k < positions.size(); ++k) {
        if (indexes[k] == kNone) continue;
        taken[k] = impl.Stored(indexes[k]);
        Prefetch(taken[k].data());
    }
}

void ParticipantPool::RestoreAll() {
    if (m_impl == nullptr || !m_impl->hasTree) return;
    Impl& impl = *m_impl;
    const size_t stored = impl.StoredCount();
    std::fill(impl.alive.begin(), impl.alive.end(), ~uint64_t{0});
    if (stored % 64 != 0) impl.alive.back() = (uint64_t{1} << (stored % 64)) - 1;
    impl.RebuildTree();
    impl.aliveCount = stored;
}

size_t ParticipantPool::RemoveOnePerLine(const std::vector<std::string_view>& lines) {
    if (m_impl == nullptr || m_impl->aliveCount == 0) return 0;
    // More lines than the table numbers go a part at a time; that takes out the same entries, as
    // each text takes the first entries still in the pool equal to it either way.
    if (lines.size() > g_linesAtOnce) {
        size_t removed = 0;
        for (size_t from = 0; from < lines.size(); from += g_linesAtOnce) {
            const size_t count = std::min(g_linesAtOnce, lines.size() - from);
            removed += RemoveOnePerLine(
                std::vector<std::string_view>(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                              lines.begin() + static_cast<std::ptrdiff_t>(from + count)));
        }
        return removed;
    }
    LineCounts wanted(lines.data(), lines.size());
    size_t remaining = wanted.Total();
    if (remaining == 0) return 0;

    Impl& impl = *m_impl;
    impl.EnsureTree();
    size_t removed = 0;
    // The entries are matched in pool order, a block at a time: the hashes of a block first, then
    // the filter bits and the table's slots, lines and texts its entries need, each asked for ahead
    // of its use.
    constexpr size_t kBlock = 64;
    struct Looked {
        size_t index;
        uint64_t hash;
    };
    std::array<Looked, kBlock> block;
    size_t word = 0;
    uint64_t bits = impl.Words() > 0 ? impl.alive[0] : 0;
    while (remaining > 0) {
        size_t count = 0;
        while (count < kBlock && word < impl.Words()) {
            if (bits == 0) {
                if (++word < impl.Words()) bits = impl.alive[word];
                continue;
            }
            const auto bit = static_cast<unsigned>(std::countr_zero(bits));
            bits &= bits - 1;
            const size_t index = word * 64 + bit;
            const std::string_view entry = impl.Stored(index);
            if (!wanted.HasLength(entry)) continue;
            const uint64_t h = HashBytes(entry);
            wanted.PrefetchFilter(h);
            block[count++] = {index, h};
        }
        if (count == 0) break;
        size_t passed = 0;
        for (size_t k = 0; k < count; ++k) {
            if (!wanted.InFilter(block[k].hash)) continue;
            wanted.PrefetchSlot(block[k].hash);
            block[passed++] = block[k];
        }
        for (size_t k = 0; k < passed; ++k) wanted.PrefetchSlotLine(block[k].hash);
        for (size_t k = 0; k < passed; ++k) wanted.PrefetchSlotText(block[k].hash);
        for (size_t k = 0; k < passed && remaining > 0; ++k) {
            const size_t index = block[k].index;
            uint32_t* left = wanted.FindInTable(impl.Stored(index), block[k].hash);
            if (left == nullptr || *left == 0) continue;
            --*left;
            --remaining;
            impl.alive[index / 64] &= ~(uint64_t{1} << (index % 64));
            ++removed;
        }
    }
    if (removed > 0) {
        impl.RebuildTree();
        impl.aliveCount -= removed;
    }
    return removed;
}

}  // namespace korvani
