// The pool's memory: where entries are kept, and the operations that read and add them.

#include <unistd.h>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#include "draw/ParticipantPoolImpl.h"

namespace korvani {

namespace pool_detail {

uint64_t g_narrowOffsetLimit = std::numeric_limits<uint32_t>::max();

// Large arrays (the entry bytes and the index of a long list) are mapped on their own, aligned
// to huge pages and advised to use them: filling fresh memory 4 KiB page by page costs far more
// than reading the list where page faults are dear (virtual machines), and a huge page takes one.
// Only the pages asked for are kept, so the memory held stays what the array needs.
constexpr size_t kHugePage = size_t{2} << 20;

namespace {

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

}  // namespace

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

}  // namespace pool_detail

using pool_detail::g_narrowOffsetLimit;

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

size_t ParticipantPool::MemoryBytes() const {
    if (m_impl == nullptr) return 0;
    const Impl& impl = *m_impl;
    return sizeof(Impl) + impl.data.Held() + HeldBytes(impl.ends32) + HeldBytes(impl.ends64) +
           HeldBytes(impl.alive) + HeldBytes(impl.tree);
}

void ParticipantPool::SetNarrowOffsetLimitForTesting(uint64_t bytes) {
    g_narrowOffsetLimit = bytes == 0 ? std::numeric_limits<uint32_t>::max() : bytes;
}

}  // namespace korvani
