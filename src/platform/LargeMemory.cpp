/*
 * Serves blocks of at least kHugePage bytes from their own mmap on Linux and everything else from
 * operator new. The byte count alone decides the route, so FreeLargeBlock must get the size used
 * at allocation: another size could pick the wrong release call or unmap the wrong length.
 */
#include "platform/LargeMemory.h"

#include <cstdint>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace korvani {

namespace {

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

}  // namespace

size_t LargeBlockHeldBytes(size_t bytes) {
    return IsMapped(bytes) ? RoundUp(bytes, PageSize()) : bytes;
}

void* AllocateLargeBlock(size_t bytes) {
#if defined(__linux__)
    if (IsMapped(bytes)) {
        const size_t len = RoundUp(bytes, PageSize());
        void* raw =
            ::mmap(nullptr, len + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) throw std::bad_alloc();
        const auto base = reinterpret_cast<uintptr_t>(raw);
        // mmap promises page alignment only, so one huge page extra was mapped and the surplus is
        // now cut from both ends. With a 3 MiB block mapped at 5 MiB, start is 6 MiB: 5 to 6 is
        // unmapped in front, 9 to 10 behind.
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

void FreeLargeBlock(void* block, [[maybe_unused]] size_t bytes) noexcept {
#if defined(__linux__)
    if (IsMapped(bytes)) {
        ::munmap(block, RoundUp(bytes, PageSize()));
        return;
    }
#endif
    ::operator delete(block);
}

}  // namespace korvani
