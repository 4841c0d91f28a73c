// Taking entries out of the pool: one at a position (a winner), or one per line of a progress
// file (resuming an event).

#include "draw/ParticipantPoolImpl.h"

namespace korvani {

namespace {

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
// that stays in the cache.
class LineCounts {
public:
    explicit LineCounts(const std::vector<std::string_view>& lines) {
        size_t wanted = 0;
        for (std::string_view line : lines) wanted += line.empty() ? 0 : 1;
        m_slots.assign(std::bit_ceil(std::max<size_t>(16, wanted * 2)), Slot{});
        const size_t filterBits = std::clamp<size_t>(std::bit_ceil(wanted * 16), 64, size_t{1} << 24);
        m_filter.assign(filterBits / 64, 0);
        m_filterShift = static_cast<unsigned>(64 - std::countr_zero(filterBits));
        for (std::string_view line : lines) {
            if (!line.empty()) Add(line);
        }
    }

    size_t Total() const { return m_total; }

    // The remaining count for `entry`, or null when no line names it.
    size_t* Find(std::string_view entry) {
        if (((m_lengths >> std::min<size_t>(entry.size(), 63)) & 1) == 0) return nullptr;
        const uint64_t h = HashBytes(entry);
        if (!InFilter(h)) return nullptr;
        for (size_t i = h & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.data == nullptr) return nullptr;
            if (slot.hash == h && slot.size == entry.size() &&
                std::memcmp(slot.data, entry.data(), entry.size()) == 0) {
                return &slot.remaining;
            }
        }
    }

private:
    struct Slot {
        const char* data = nullptr;
        size_t size = 0;
        uint64_t hash = 0;
        size_t remaining = 0;
    };

    size_t FilterBit(uint64_t h, int which) const {
        return which == 0 ? h >> m_filterShift : (h >> 8) & ((m_filter.size() * 64) - 1);
    }
    bool InFilter(uint64_t h) const {
        const size_t a = FilterBit(h, 0);
        const size_t b = FilterBit(h, 1);
        return ((m_filter[a / 64] >> (a % 64)) & (m_filter[b / 64] >> (b % 64)) & 1) != 0;
    }

    void Add(std::string_view line) {
        const uint64_t h = HashBytes(line);
        m_lengths |= uint64_t{1} << std::min<size_t>(line.size(), 63);
        for (int which = 0; which < 2; ++which) {
            const size_t bit = FilterBit(h, which);
            m_filter[bit / 64] |= uint64_t{1} << (bit % 64);
        }
        ++m_total;
        for (size_t i = h & (m_slots.size() - 1);; i = (i + 1) & (m_slots.size() - 1)) {
            Slot& slot = m_slots[i];
            if (slot.data == nullptr) {
                slot = Slot{line.data(), line.size(), h, 1};
                return;
            }
            if (slot.hash == h && std::string_view(slot.data, slot.size) == line) {
                ++slot.remaining;
                return;
            }
        }
    }

    std::vector<Slot> m_slots;
    std::vector<uint64_t> m_filter;
    unsigned m_filterShift = 58;
    uint64_t m_lengths = 0;  // bit min(length, 63) set for every wanted text
    size_t m_total = 0;
};

}  // namespace

void ParticipantPool::RemoveAt(size_t p) {
    if (m_impl == nullptr || p >= m_impl->aliveCount) return;
    Impl& impl = *m_impl;
    impl.EnsureTree();
    const size_t index = impl.FindPresent(p);
    impl.alive[index / 64] &= ~(uint64_t{1} << (index % 64));
    impl.TreeAdd(index / 64, ~uint64_t{0});  // minus one
    --impl.aliveCount;
}

size_t ParticipantPool::RemoveOnePerLine(const std::vector<std::string_view>& lines) {
    if (m_impl == nullptr || m_impl->aliveCount == 0) return 0;
    LineCounts wanted(lines);
    size_t remaining = wanted.Total();
    if (remaining == 0) return 0;

    Impl& impl = *m_impl;
    impl.EnsureTree();
    size_t removed = 0;
    for (size_t word = 0; word < impl.Words() && remaining > 0; ++word) {
        uint64_t bits = impl.alive[word];
        while (bits != 0 && remaining > 0) {
            const auto bit = static_cast<unsigned>(std::countr_zero(bits));
            bits &= bits - 1;
            size_t* count = wanted.Find(impl.Stored(word * 64 + bit));
            if (count == nullptr || *count == 0) continue;
            --*count;
            --remaining;
            impl.alive[word] &= ~(uint64_t{1} << bit);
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
