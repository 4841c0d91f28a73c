// Loading the participant file into the pool: reading it without waiting on anything that is not
// a regular file, and splitting it into entries by its line rules.

#include <array>

#include "draw/ParticipantPoolImpl.h"
#include "platform/FileReader.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvani {

namespace {

using pool_detail::g_narrowOffsetLimit;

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

// Reads the whole file into `store`; false when it is missing, not a regular file or unreadable.
// A FIFO of that name is refused at once instead of holding start-up for ever.
bool ReadFileInto(const std::filesystem::path& path, ByteStore& store) {
    FileReader file;
    bool ok = file.Open(path) == FileReader::OpenResult::Opened;
    if (ok) {
        store.Resize(static_cast<size_t>(file.Size()));
        size_t got = 0;
        char probe[4096];
        for (;;) {
            // Past the expected size, a small read tells the end from a file that has grown.
            const bool inStore = got < store.Size();
            char* into = inStore ? store.Data() + got : probe;
            const size_t room = inStore ? store.Size() - got : sizeof probe;
            const std::optional<size_t> n = file.ReadSome(into, room);
            if (!n) {
                ok = false;
                break;
            }
            if (*n == 0) break;
            if (!inStore) {
                store.Resize(got + *n);
                std::memcpy(store.Data() + got, probe, *n);
            }
            got += *n;
        }
        store.Resize(got);
    }
    if (!ok) store.Release();
    return ok;
}

// The length of a line of `len` bytes at `line` once the CRs that end it are dropped; the bytes
// before `keep` (up to the end of the line's last two-byte character) are never dropped, so a
// CR taken as a trail byte stays. A line of nothing but CRs is empty.
inline size_t WithoutEndingCrs(const char* line, size_t len, size_t keep) {
    while (len > keep && static_cast<unsigned char>(line[len - 1]) == kCarriageReturn) --len;
    return len;
}

}  // namespace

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
            len = WithoutEndingCrs(buf + lineStart, len, pairEnd > lineStart ? pairEnd - lineStart : 0);
            if (len > 0 && Emit(load, lineStart, len)) ends.push_back(static_cast<Offset>(used));
            lineStart = ++i;
            if (lineStart >= stopAt) return lineStart;
        }
    }
    // The last line needs no line end.
    size_t len = end - lineStart;
    len = WithoutEndingCrs(buf + lineStart, len, pairEnd > lineStart ? pairEnd - lineStart : 0);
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
            len = WithoutEndingCrs(buf + lineStart, len, 0);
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

std::filesystem::path ParticipantListPath(const std::filesystem::path& appDir) {
    return appDir / u8"抽奖号码库.txt";
}

bool LoadPoolFromFile(ParticipantPool& pool, const std::filesystem::path& file,
                      std::vector<std::string> excluded) {
    PoolLoader loader(pool, file, std::move(excluded));
    loader.Finish();
    return loader.FileRead();
}

}  // namespace korvani
