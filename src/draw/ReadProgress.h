#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

namespace korvani {

// Told now and then how far a long reading has come: `done` of `total` units (bytes or rows;
// `total` is 0 when it is not known). Answers false to stop the reading.
using ReadProgress = std::function<bool(uint64_t done, uint64_t total)>;

// Asks a ReadProgress at most once every `step` units, so that a tight loop pays little for it.
class ProgressCheck {
public:
    ProgressCheck(const ReadProgress& progress, uint64_t total, uint64_t step)
        : m_progress(progress), m_total(total), m_step(step) {}

    // False once the reading is to stop; stays false.
    bool At(uint64_t done) {
        if (m_stopped) return false;
        if (!m_progress || done < m_next) return true;
        m_next = done + m_step;
        m_stopped = !m_progress(done, m_total);
        return !m_stopped;
    }
    bool Stopped() const { return m_stopped; }

private:
    const ReadProgress& m_progress;
    uint64_t m_total;
    uint64_t m_step;
    uint64_t m_next = 0;
    bool m_stopped = false;
};

// Why a reading that was stopped gave no result (UTF-8).
inline constexpr std::string_view kReadingStopped = "已取消读取。";

}  // namespace korvani
