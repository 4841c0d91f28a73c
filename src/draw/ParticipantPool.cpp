#include "draw/ParticipantPool.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstring>
#include <limits>
#include <new>
#include <unordered_set>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvani {

namespace {

// Data up to this many bytes is indexed with 32-bit offsets; longer data switches to 64-bit ones.
uint64_t g_narrowOffsetLimit = std::numeric_limits<uint32_t>::max();

constexpr unsigned char kLineFeed = 0x0A;
constexpr unsigned char kCarriageReturn = 0x0D;
constexpr unsigned char kSubstitute = 0x1A;

enum ByteClass : unsigned char { kPlain = 0, kLead = 1, kLineEnd = 2 };

constexpr std::array<unsigned char, 256> MakeByteClasses() {
    std::array<unsigned char, 256> classes{};
    for (int b = 0x80; b < 256; ++b) classes[static_cast<size_t>(b)] = kLead;
    classes[0x00] = kLineEnd;
    classes[kLineFeed] = kLineEnd;
    classes[kSubstitute] = kLineEnd;
    return classes;
}
constexpr std::array<unsigned char, 256> kByteClasses = MakeByteClasses();

// Copies `len` bytes from `src` to `dst` where dst <= src (entries only ever move towards the
// front of the buffer). Short entries, the usual case, avoid a library call.
inline void MoveLeft(char* dst, const char* src, size_t len) {
    if (len >= 8 && len <= 16) {
        uint64_t head;
        uint64_t tail;
        std::memcpy(&head, src, 8);
        std::memcpy(&tail, src + len - 8, 8);
        std::memcpy(dst, &head, 8);
        std::memcpy(dst + len - 8, &tail, 8);
    } else if (len >= 4 && len < 8) {
        uint32_t head;
        uint32_t tail;
        std::memcpy(&head, src, 4);
        std::memcpy(&tail, src + len - 4, 4);
        std::memcpy(dst, &head, 4);
        std::memcpy(dst + len - 4, &tail, 4);
    } else if (len < 4) {
        for (size_t i = 0; i < len; ++i) dst[i] = src[i];
    } else {
        std::memmove(dst, src, len);
    }
}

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
// to huge pages and advised to use them: filling fresh memory 4 KiB page by page costs far more
// than reading the list where page faults are dear (virtual machines), and a huge page takes one.
// Only the pages asked for are kept, so the memory held stays what the array needs.
constexpr size_t kHugePage = size_t{2} << 20;

size_t RoundUp(size_t value, size_t to) {
    return (value + to - 1) / to * to;
}

size_t PageSize() {
#if defined(__linux__)
    static const auto pageSize = static_cast<size_t>(::sysconf(_SC_PAGESIZE));
    return pageSize;
#else
    return 4096;
#endif
}

bool IsMapped(size_t bytes) {
#if defined(__linux__)
    return bytes >= kHugePage;
#else
    (void)bytes;
    return false;
#endif
}

size_t HeldBytes(size_t bytes) {
    return IsMapped(bytes) ? RoundUp(bytes, PageSize()) : bytes;
}

void* AllocateBytes(size_t bytes) {
#if defined(__linux__)
    if (IsMapped(bytes)) {
        const size_t len = RoundUp(bytes, PageSize());
        void* raw =
            ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto base = reinterpret_cast<uintptr_t>(raw);
        const uintptr_t start = RoundUp(base, kHugePage);
        if (start > base) ::munmap(raw, start - base);
        const uintptr_t tail = start + len;
        if (base + len + kHugePage > tail)
            ::munmap(reinterpret_cast<void*>(tail), base + len + kHugePage - tail);
        ::madvise(reinterpret_cast<void*>(start), len, MADV_HUGEPAGE);
        return reinterpret_cast<void*>(start);
    }
#endif
    return ::operator new(bytes);
}

void FreeBytes(void* p, size_t bytes) noexcept {
#if defined(__linux__)
    if (IsMapped(bytes)) {
        ::munmap(p, RoundUp(bytes, PageSize()));
        return;
    }
#endif
    ::operator delete(p);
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

// Reads the whole file into `store`; false when it is missing, not a regular file or unreadable.
bool ReadFileInto(const std::filesystem::path& path, ByteStore& store) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        store.Resize(static_cast<size_t>(std::max<off_t>(st.st_size, 0)));
        size_t got = 0;
        char probe[4096];
        for (;;) {
            // Past the expected size, a small read tells the end from a file that has grown.
            const bool inStore = got < store.Size();
            char* into = inStore ? store.Data() + got : probe;
            const size_t room = inStore ? store.Size() - got : sizeof probe;
            const ssize_t n = ::read(fd, into, room);
            if (n < 0) {
                if (errno == EINTR) continue;
                ok = false;
                break;
            }
            if (n == 0) break;
            if (!inStore) {
                store.Resize(got + static_cast<size_t>(n));
                std::memcpy(store.Data() + got, probe, static_cast<size_t>(n));
            }
            got += static_cast<size_t>(n);
        }
        store.Resize(got);
    }
    ::close(fd);
    if (!ok) store.Release();
    return ok;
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

struct PoolLoader::State : ParticipantPool::Impl::Load {};

// Called with the file's bytes in `data`.
void ParticipantPool::Impl::StartLoad(Load& load, std::vector<std::string> excluded) {
    load.excluded = std::move(excluded);
    for (const std::string& text : load.excluded) {
        if (text.empty()) continue;
        load.excludedSet.insert(text);
        load.excludedLengths |= uint64_t{1} << std::min<size_t>(text.size(), 63);
    }
    if (data.Size() > g_narrowOffsetLimit) MakeWide();

    // Reserve the index from the entries seen at the start of the file, so that loading a long list
    // does not copy the index over and over. An entry takes at least two bytes of the file (one of
    // text, one of line end) except the last.
    const size_t size = data.Size();
    if (size > 0) {
        const std::string_view sample(data.Data(), std::min<size_t>(size, 64 * 1024));
        size_t sampleEntries = 0;
        for (size_t start = 0; start < sample.size();) {
            size_t lineEnd = sample.find('\n', start);
            if (lineEnd == std::string_view::npos) lineEnd = sample.size();
            const size_t len = lineEnd - start;
            if (len > 1 || (len == 1 && sample[start] != '\r')) ++sampleEntries;
            start = lineEnd + 1;
        }
        const double perByte = static_cast<double>(sampleEntries) / static_cast<double>(sample.size());
        const size_t estimate =
            std::min(size / 2 + 1, static_cast<size_t>(static_cast<double>(size) * perByte * 1.02) + 16);
        if (wide) {
            ends64.reserve(estimate);
        } else {
            ends32.reserve(estimate);
        }
    }
    load.pool = this;
    loading = &load;
    if (size == 0) FinishLoad();
}

void ParticipantPool::Impl::FinishLoad() {
    data.Resize(used);
    // The file's buffer is kept as it is unless most of it was line ends or skipped lines.
    if (used < data.Held() / 2) data.ShrinkToFit();
    if (ends32.capacity() > ends32.size() + ends32.size() / 4 + 64) ends32.shrink_to_fit();
    if (ends64.capacity() > ends64.size() + ends64.size() / 4 + 64) ends64.shrink_to_fit();
    Detach();
}

// Moves the line [start, start + len) down to the end of the entries; false when it is not admitted.
inline bool ParticipantPool::Impl::Emit(const Load& load, size_t start, size_t len) {
    char* buf = data.Data();
    if (load.excludedLengths != 0 && load.IsExcluded({buf + start, len})) return false;
    MoveLeft(buf + used, buf + start, len);
    used += len;
    return true;
}

// Reads byte by byte from `from` (the line began at `lineStart`; the bytes between hold neither a
// line end nor a lead byte) until a line has ended at or after `stopAt`, or the data ends.
// Returns where the next line starts.
//
// A lead byte (0x80 or above) always takes the next byte as its trail byte, whatever that byte is,
// so a trail CR is part of its character: a line that ends in lead byte + CR keeps both, and only
// a CR that stands on its own at the end of a line is dropped.
template <class Offset>
size_t ParticipantPool::Impl::ReadBytewise(const Load& load, BigVector<Offset>& ends, size_t lineStart,
                                           size_t from, size_t stopAt) {
    const char* buf = data.Data();
    const size_t end = data.Size();
    size_t i = from;
    size_t pairEnd = 0;  // just after the last two-byte character read
    while (i < end) {
        const unsigned char byteClass = kByteClasses[static_cast<unsigned char>(buf[i])];
        if (byteClass == kPlain) {
            ++i;
        } else if (byteClass == kLead) {
            i = std::min(i + 2, end);
            pairEnd = i;
        } else {
            size_t len = i - lineStart;
            if (len > 0 && static_cast<unsigned char>(buf[i - 1]) == kCarriageReturn && pairEnd != i) --len;
            if (len > 0 && Emit(load, lineStart, len)) ends.push_back(static_cast<Offset>(used));
            lineStart = ++i;
            if (lineStart >= stopAt) return lineStart;
        }
    }
    // The last line needs no line end.
    size_t len = end - lineStart;
    if (len > 0 && static_cast<unsigned char>(buf[end - 1]) == kCarriageReturn && pairEnd != end) --len;
    if (len > 0 && Emit(load, lineStart, len)) ends.push_back(static_cast<Offset>(used));
    return end;
}

template <class Offset>
void ParticipantPool::Impl::Parse(Load& load, size_t limit, BigVector<Offset>& ends) {
    size_t lineStart = load.lineStart;
    size_t scan = load.scan;
#if defined(__SSE2__)
    // Sixteen bytes at a time: plain lines (no byte that is 0x80 or above, NUL or 0x1A) are cut at
    // their LFs straight from the masks; a block with any such byte hands the line it stands in to
    // the byte-wise reader.
    const size_t end = data.Size();
    char* buf = data.Data();
    const __m128i lineFeeds = _mm_set1_epi8(static_cast<char>(kLineFeed));
    const __m128i substitutes = _mm_set1_epi8(static_cast<char>(kSubstitute));
    const __m128i zeros = _mm_setzero_si128();
    const bool checkExcluded = load.excludedLengths != 0;
    while (lineStart < limit && scan + 16 <= end) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(buf + scan));
        auto feeds = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, lineFeeds)));
        const __m128i odd = _mm_or_si128(
            block, _mm_or_si128(_mm_cmpeq_epi8(block, zeros), _mm_cmpeq_epi8(block, substitutes)));
        const auto odds = static_cast<unsigned>(_mm_movemask_epi8(odd));
        unsigned firstOdd = 16;
        if (odds != 0) {
            firstOdd = static_cast<unsigned>(std::countr_zero(odds));
            feeds &= (1u << firstOdd) - 1;
        }
        while (feeds != 0) {
            const size_t lineEnd = scan + static_cast<unsigned>(std::countr_zero(feeds));
            feeds &= feeds - 1;
            size_t len = lineEnd - lineStart;
            if (len > 0 && static_cast<unsigned char>(buf[lineEnd - 1]) == kCarriageReturn) --len;
            if (len > 0 && !(checkExcluded && load.IsExcluded({buf + lineStart, len}))) {
                MoveLeft(buf + used, buf + lineStart, len);
                used += len;
                ends.push_back(static_cast<Offset>(used));
            }
            lineStart = lineEnd + 1;
            if (lineStart >= limit) break;
        }
        if (lineStart >= limit) {
            scan = lineStart;
            break;
        }
        if (odds == 0) {
            scan += 16;
        } else {
            const size_t oddAt = scan + firstOdd;
            lineStart = ReadBytewise(load, ends, lineStart, oddAt, oddAt + 1);
            scan = lineStart;
        }
    }
#endif
    if (lineStart < limit) {
        lineStart = ReadBytewise(load, ends, lineStart, std::max(scan, lineStart), limit);
        scan = lineStart;
    }
    load.lineStart = lineStart;
    load.scan = scan;
}

// --- ParticipantPool ---

ParticipantPool::ParticipantPool() : m_impl(new Impl) {}

ParticipantPool::~ParticipantPool() {
    delete m_impl;
}

ParticipantPool::ParticipantPool(ParticipantPool&& other) noexcept : m_impl(other.m_impl) {
    other.m_impl = nullptr;
}

ParticipantPool& ParticipantPool::operator=(ParticipantPool&& other) noexcept {
    if (this != &other) {
        delete m_impl;
        m_impl = other.m_impl;
        other.m_impl = nullptr;
    }
    return *this;
}

size_t ParticipantPool::Count() const {
    return m_impl == nullptr ? 0 : m_impl->aliveCount;
}

std::string_view ParticipantPool::EntryAt(size_t p) const {
    if (m_impl == nullptr || p >= m_impl->aliveCount) return {};
    return m_impl->Stored(m_impl->FindPresent(p));
}

void ParticipantPool::RemoveAt(size_t p) {
    if (m_impl == nullptr || p >= m_impl->aliveCount) return;
    Impl& impl = *m_impl;
    impl.EnsureTree();
    const size_t index = impl.FindPresent(p);
    impl.alive[index / 64] &= ~(uint64_t{1} << (index % 64));
    impl.TreeAdd(index / 64, ~uint64_t{0});  // minus one
    --impl.aliveCount;
}

void ParticipantPool::Append(std::string_view entry) {
    // An entry is never empty: an empty text is not admitted, as an empty line is not.
    if (entry.empty()) return;
    if (m_impl == nullptr) m_impl = new Impl;
    Impl& impl = *m_impl;
    const size_t first = impl.StoredCount();
    if (impl.loading != nullptr) {
        // The unread file lies behind the entries; make room in front of it when the gap is short.
        Impl::Load& load = *impl.loading;
        if (impl.used + entry.size() > load.lineStart) {
            const size_t room = std::max<size_t>(impl.used + entry.size() - load.lineStart, 64 * 1024);
            impl.data.InsertGap(load.lineStart, room);
            load.lineStart += room;
            load.scan += room;
        }
        std::memcpy(impl.data.Data() + impl.used, entry.data(), entry.size());
    } else {
        impl.data.Append(entry);
    }
    impl.used += entry.size();
    if (impl.data.Size() > g_narrowOffsetLimit) impl.MakeWide();
    if (impl.wide) {
        impl.ends64.push_back(impl.used);
    } else {
        impl.ends32.push_back(static_cast<uint32_t>(impl.used));
    }
    impl.AddedFrom(first);
}

void ParticipantPool::Clear() {
    if (m_impl != nullptr) m_impl->Clear();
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

size_t ParticipantPool::MemoryBytes() const {
    if (m_impl == nullptr) return 0;
    const Impl& impl = *m_impl;
    return sizeof(Impl) + impl.data.Held() + HeldBytes(impl.ends32) + HeldBytes(impl.ends64) +
           HeldBytes(impl.alive) + HeldBytes(impl.tree);
}

void ParticipantPool::SetNarrowOffsetLimitForTesting(uint64_t bytes) {
    g_narrowOffsetLimit = bytes == 0 ? std::numeric_limits<uint32_t>::max() : bytes;
}

// --- PoolLoader ---

PoolLoader::PoolLoader(ParticipantPool& pool, std::string fileBytes, std::vector<std::string> excluded)
    : m_state(new State) {
    if (pool.m_impl == nullptr) pool.m_impl = new ParticipantPool::Impl;
    ParticipantPool::Impl& impl = *pool.m_impl;
    impl.Clear();
    impl.data.Adopt(std::move(fileBytes));
    impl.StartLoad(*m_state, std::move(excluded));
}

PoolLoader::PoolLoader(ParticipantPool& pool, const std::filesystem::path& file,
                       std::vector<std::string> excluded)
    : m_state(new State) {
    if (pool.m_impl == nullptr) pool.m_impl = new ParticipantPool::Impl;
    ParticipantPool::Impl& impl = *pool.m_impl;
    impl.Clear();
    m_state->fileRead = ReadFileInto(file, impl.data);
    impl.StartLoad(*m_state, std::move(excluded));
}

PoolLoader::~PoolLoader() {
    // A loader dropped half way leaves the pool with what it has read so far.
    if (m_state->pool != nullptr) m_state->pool->FinishLoad();
    delete m_state;
}

bool PoolLoader::Step(size_t maxBytes) {
    ParticipantPool::Impl* impl = m_state->pool;
    if (impl == nullptr) return false;
    const size_t size = impl->data.Size();
    const size_t start = m_state->lineStart;
    // Every step reads at least one line, so a caller stepping by zero still gets to the end.
    const size_t limit = maxBytes > size - start ? size : start + std::max<size_t>(maxBytes, 1);
    const size_t first = impl->StoredCount();
    if (impl->wide) {
        impl->Parse(*m_state, limit, impl->ends64);
    } else {
        impl->Parse(*m_state, limit, impl->ends32);
    }
    impl->AddedFrom(first);
    if (m_state->lineStart >= size) impl->FinishLoad();
    return !Done();
}

bool PoolLoader::Done() const {
    return m_state->pool == nullptr;
}

bool PoolLoader::FileRead() const {
    return m_state->fileRead;
}

void PoolLoader::Finish() {
    Step(std::numeric_limits<size_t>::max());
}

void LoadPoolFromBytes(ParticipantPool& pool, std::string fileBytes, std::vector<std::string> excluded) {
    PoolLoader loader(pool, std::move(fileBytes), std::move(excluded));
    loader.Finish();
}

bool LoadPoolFromFile(ParticipantPool& pool, const std::filesystem::path& file,
                      std::vector<std::string> excluded) {
    PoolLoader loader(pool, file, std::move(excluded));
    loader.Finish();
    return loader.FileRead();
}

}  // namespace korvani
