#pragma once

#include <cstddef>
#include <cstdint>

namespace korvani {

// The draw's own random generator: a linear congruential step on a signed 32-bit state, folded
// with its own upper bits. Reseeded from the millisecond counter at every rolling frame and at
// the stop, so the winners depend on the moment of the stop.
class DrawRandom {
public:
    void Seed(uint32_t milliseconds);
    // The next position in a pool of n entries (n >= 1): 0 .. n-1. Gives 0 when n is 0.
    size_t Next(size_t n);
    int32_t State() const { return m_state; }

private:
    int32_t m_state = 0;
};

}  // namespace korvani
