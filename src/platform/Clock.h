#pragma once

#include <cstdint>

namespace korvani {

// The host's millisecond counter: milliseconds since an arbitrary start, wrapping at 2^32
// like the system tick count it stands for. Injected so tests move time instead of sleeping.
class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t Milliseconds() const = 0;
};

class SystemClock final : public Clock {
public:
    uint32_t Milliseconds() const override;
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(uint32_t start = 0) : m_now(start) {}
    uint32_t Milliseconds() const override { return m_now; }
    void Advance(uint32_t ms) { m_now += ms; }
    void Set(uint32_t ms) { m_now = ms; }

private:
    uint32_t m_now;
};

}  // namespace korvani
