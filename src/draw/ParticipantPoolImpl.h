#pragma once

// The inside of ParticipantPool, shared by its three parts: memory (ParticipantPoolMemory.cpp),
// loading the participant file (ParticipantPoolLoading.cpp) and taking entries out
// (ParticipantPoolRemoval.cpp). Nothing outside the pool includes it.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "draw/ParticipantPool.h"
#include "platform/LargeMemory.h"

namespace korvani::pool_detail {

// Data up to this many bytes is indexed with 32-bit offsets; longer data switches to 64-bit ones.
extern uint64_t g_narrowOffsetLimit;

// Position of the k-th (0-based) set bit of `word`; the word has more than k bits set.
inline unsigned SelectBit(uint64_t word, unsigned k) {
    unsigned base = 0;
    for (;;) {
        const auto inByte = static_cast<unsigned>(std::popcount(word & 0xFFu));
        if (k < inByte) break;
        k -= inByte;
        word >>= 8;
        base += 8;
    }
    for (; k > 0; --k) word &= word - 1;
    return base + static_cast<unsigned>(std::countr_zero(word));
}

// Large arrays (the entry bytes and the index of a long list) are mapped on their own, aligned
// to huge pages; small ones come from the heap. HeldBytes is what an array of that size keeps.
inline size_t HeldBytes(size_t bytes) {
    return LargeBlockHeldBytes(bytes);
}
inline void* AllocateBytes(size_t bytes) {
    return AllocateLargeBlock(bytes);
}
inline void FreeBytes(void* p, size_t bytes) noexcept {
    FreeLargeBlock(p, bytes);
}

template <class T>
struct BigAllocator {
    using value_type = T;
    BigAllocator() = default;
    template <class U>
    BigAllocator(const BigAllocator<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > std::numeric_limits<size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(AllocateBytes(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { FreeBytes(p, n * sizeof(T)); }
    // Growing leaves new elements uninitialised: they are written right after (file bytes read in).
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
    friend bool operator==(const BigAllocator&, const BigAllocator&) { return true; }
};

template <class T>
using BigVector = std::vector<T, BigAllocator<T>>;

template <class T>
size_t HeldBytes(const BigVector<T>& v) {
    return HeldBytes(v.capacity() * sizeof(T));
}

// The pool's bytes: a file image taken over from the caller as it stands, or memory of its own.
class ByteStore {
public:
    char* Data() { return m_adopted ? m_string.data() : m_own.data(); }
    const char* Data() const { return m_adopted ? m_string.data() : m_own.data(); }
    size_t Size() const { return m_adopted ? m_string.size() : m_own.size(); }
    size_t Held() const { return m_string.capacity() + HeldBytes(m_own); }

    void Adopt(std::string bytes) {
        Release();
        m_string = std::move(bytes);
        m_adopted = true;
    }
    void Release() {
        std::string().swap(m_string);
        BigVector<char>().swap(m_own);
        m_adopted = false;
    }
    // New bytes at the end are left unset.
    void Resize(size_t size) {
        if (m_adopted) {
            m_string.resize(size);
        } else {
            m_own.resize(size);
        }
    }
    void InsertGap(size_t at, size_t count) {
        if (m_adopted) {
            m_string.insert(at, count, '\0');
        } else {
            m_own.insert(m_own.begin() + static_cast<std::ptrdiff_t>(at), count, '\0');
        }
    }
    void Append(std::string_view bytes) {
        if (m_adopted) {
            m_string.append(bytes);
        } else {
            m_own.insert(m_own.end(), bytes.begin(), bytes.end());
        }
    }
    void ShrinkToFit() {
        if (m_adopted) {
            m_string.shrink_to_fit();
        } else {
            m_own.shrink_to_fit();
        }
    }

private:
    bool m_adopted = false;
    std::string m_string;
    BigVector<char> m_own;
};

}  // namespace korvani::pool_detail

namespace korvani {

using pool_detail::BigVector;
using pool_detail::ByteStore;
using pool_detail::HeldBytes;
using pool_detail::SelectBit;

struct ParticipantPool::Impl {
    // A load in progress. The file's bytes are the pool's own buffer: entries are compacted to its
    // front while the unread rest of the file stays behind them, so loading needs no second copy.
    struct Load {
        Impl* pool = nullptr;  // null once the load is finished or the pool was cleared
        bool fileRead = true;
        size_t lineStart = 0;  // start of the line being read
        size_t scan = 0;       // [lineStart, scan) is known to hold no line end and no odd byte
        std::vector<std::string> excluded;
        std::unordered_set<std::string_view> excludedSet;
        uint64_t excludedLengths = 0;  // bit min(len, 63) set for every excluded text

        bool IsExcluded(std::string_view entry) const {
            const size_t bit = std::min<size_t>(entry.size(), 63);
            if (((excludedLengths >> bit) & 1u) == 0) return false;
            return excludedSet.count(entry) != 0;
        }
    };

    // Entry bytes back to back in [0, used). While loading, the unread file follows further on.
    ByteStore data;
    size_t used = 0;
    // End offset of every entry ever stored (removed ones included); entry i starts where i-1 ends.
    bool wide = false;
    BigVector<uint32_t> ends32;
    BigVector<uint64_t> ends64;
    // Which stored entries are still in the pool: one bit per entry, and a Fenwick tree over the
    // words' counts. Built at the first removal; until then every stored entry is in the pool.
    bool hasTree = false;
    BigVector<uint64_t> alive;
    BigVector<uint64_t> tree;  // 1-based; tree[i] sums the counts of words (i - lowbit(i), i]
    size_t aliveCount = 0;
    Load* loading = nullptr;

    ~Impl() { Detach(); }

    void Detach() {
        if (loading != nullptr) loading->pool = nullptr;
        loading = nullptr;
    }

    size_t StoredCount() const { return wide ? ends64.size() : ends32.size(); }
    size_t EndOf(size_t i) const { return wide ? ends64[i] : ends32[i]; }
    std::string_view Stored(size_t i) const {
        const size_t start = i == 0 ? 0 : EndOf(i - 1);
        return {data.Data() + start, EndOf(i) - start};
    }

    void MakeWide() {
        if (wide) return;
        ends64.assign(ends32.begin(), ends32.end());
        BigVector<uint32_t>().swap(ends32);
        wide = true;
    }

    void Clear() {
        Detach();
        data.Release();
        used = 0;
        wide = false;
        BigVector<uint32_t>().swap(ends32);
        BigVector<uint64_t>().swap(ends64);
        hasTree = false;
        BigVector<uint64_t>().swap(alive);
        BigVector<uint64_t>().swap(tree);
        aliveCount = 0;
    }

    // --- the alive set ---

    size_t Words() const { return alive.size(); }

    uint64_t Prefix(size_t words) const {
        uint64_t sum = 0;
        for (size_t i = words; i > 0; i -= i & (~i + 1)) sum += tree[i];
        return sum;
    }

    void TreeAdd(size_t word, uint64_t delta) {
        for (size_t i = word + 1; i <= Words(); i += i & (~i + 1)) tree[i] += delta;
    }

    void RebuildTree() {
        const size_t words = Words();
        tree.assign(words + 1, 0);
        for (size_t i = 1; i <= words; ++i) tree[i] += static_cast<uint64_t>(std::popcount(alive[i - 1]));
        for (size_t i = 1; i <= words; ++i) {
            const size_t parent = i + (i & (~i + 1));
            if (parent <= words) tree[parent] += tree[i];
        }
    }

    void EnsureTree() {
        if (hasTree) return;
        const size_t stored = StoredCount();
        alive.assign((stored + 63) / 64, ~uint64_t{0});
        if (stored % 64 != 0) alive.back() = (uint64_t{1} << (stored % 64)) - 1;
        RebuildTree();
        hasTree = true;
    }

    // Marks the stored entries from `first` on as present (they were just added).
    void AddedFrom(size_t first) {
        const size_t stored = StoredCount();
        if (first >= stored) return;
        aliveCount += stored - first;
        if (!hasTree) return;
        for (size_t word = first / 64; word * 64 < stored; ++word) {
            const size_t lo = std::max(first, word * 64) - word * 64;
            const size_t hi = std::min(stored, word * 64 + 64) - word * 64;
            const uint64_t upper = hi == 64 ? ~uint64_t{0} : (uint64_t{1} << hi) - 1;
            const uint64_t mask = upper & ~((uint64_t{1} << lo) - 1);
            const auto added = static_cast<uint64_t>(std::popcount(mask));
            if (word < Words()) {
                alive[word] |= mask;
                TreeAdd(word, added);
            } else {
                // A new last node covers the words (i - lowbit(i), i]: its own plus earlier ones.
                alive.push_back(mask);
                const size_t i = Words();
                const uint64_t earlier = Prefix(i - 1) - Prefix(i - (i & (~i + 1)));
                tree.push_back(earlier + added);
            }
        }
    }

    // Index among the stored entries of the k-th entry still present; k < aliveCount.
    size_t FindPresent(size_t k) const {
        if (!hasTree) return k;
        const size_t words = Words();
        size_t node = 0;
        uint64_t rest = k;
        for (size_t step = std::bit_floor(words); step > 0; step >>= 1) {
            if (node + step <= words && tree[node + step] <= rest) {
                node += step;
                rest -= tree[node];
            }
        }
        return node * 64 + SelectBit(alive[node], static_cast<unsigned>(rest));
    }

    // Takes the k-th entry still present (k < aliveCount) out; gives its index among the stored.
    size_t TakePresent(size_t k) {
        EnsureTree();
        const size_t index = FindPresent(k);
        alive[index / 64] &= ~(uint64_t{1} << (index % 64));
        TreeAdd(index / 64, ~uint64_t{0});  // minus one
        --aliveCount;
        return index;
    }

    // --- loading ---

    void StartLoad(Load& load, std::vector<std::string> excluded);
    void FinishLoad();
    bool Emit(const Load& load, size_t start, size_t len);

    template <class Offset>
    void Parse(Load& load, size_t limit, BigVector<Offset>& ends);

    template <class Offset>
    size_t ReadBytewise(const Load& load, BigVector<Offset>& ends, size_t lineStart, size_t from,
                        size_t stopAt);
};

}  // namespace korvani
