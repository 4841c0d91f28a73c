#pragma once

#include <cstddef>

namespace korvani {

// Memory for large arrays. A block of 2 MiB or more is mapped on its own, aligned to huge pages
// and advised to use them: filling fresh memory 4 KiB page by page costs far more than reading a
// long list where page faults are dear (virtual machines), and a huge page takes one. Only the
// pages asked for are kept, so the memory held stays what the block needs. Smaller blocks come
// from the heap.

// The bytes a block of `bytes` holds.
size_t LargeBlockHeldBytes(size_t bytes);
// Throws std::bad_alloc when there is no memory for it.
void* AllocateLargeBlock(size_t bytes);
// `bytes` is the size the block was allocated with.
void FreeLargeBlock(void* block, size_t bytes) noexcept;

}  // namespace korvani
