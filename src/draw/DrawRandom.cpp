#include "draw/DrawRandom.h"

namespace korvani {

void DrawRandom::Seed(uint32_t milliseconds) {
    m_state = static_cast<int32_t>(milliseconds);
}

size_t DrawRandom::Next(size_t n) {
    // Unsigned arithmetic wraps modulo 2^32; the conversion back to signed is modular in C++20.
    const uint32_t next = static_cast<uint32_t>(m_state) * 214013u + 2531011u;
    m_state = static_cast<int32_t>(next);
    // Both operands share the sign bit (the shift copies it in), so r is never negative.
    const int32_t r = m_state ^ (m_state >> 15);
    if (n == 0) return 0;
    return static_cast<size_t>(r) % n;
}

}  // namespace korvani
