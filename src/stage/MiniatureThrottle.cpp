/*
 * Counts stage frames and lets one through whenever enough have passed for the smoothed drawing
 * cost.
 */
#include "stage/MiniatureThrottle.h"

#include <algorithm>

namespace korvani {

MiniatureThrottle::MiniatureThrottle(int64_t budgetNs, int maxFramesPerDrawing)
    : m_budget(std::max<int64_t>(1, budgetNs)), m_maxFrames(std::max(1, maxFramesPerDrawing)) {}

bool MiniatureThrottle::Frame() {
    ++m_framesSinceDrawing;
    if (m_framesSinceDrawing < FramesPerDrawing()) return false;
    m_framesSinceDrawing = 0;
    return true;
}

void MiniatureThrottle::Drawn(int64_t costNs) {
    costNs = std::max<int64_t>(0, costNs);
    // The new cost weighs a quarter: 4 ms followed by 8 ms gives 5.
    m_cost = m_measured ? (m_cost * 3 + costNs) / 4 : costNs;
    m_measured = true;
}

int MiniatureThrottle::FramesPerDrawing() const {
    // Rounds up: 5 ms against a budget of 2 gives 3 frames.
    const int64_t frames = (m_cost + m_budget - 1) / m_budget;
    return static_cast<int>(std::clamp<int64_t>(frames, 1, m_maxFrames));
}

}  // namespace korvani
