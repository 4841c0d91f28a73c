#pragma once

#include <cstdint>

namespace korvani {

// Which frames of the stage the operator's miniature follows, so that drawing it costs no more
// than a budget per stage frame on average: while a drawing costs more than the budget, the
// miniature skips as many frames as it takes (every other frame at up to twice the budget).
// Costs are smoothed, so one slow drawing (a cold glyph cache) does not halve the rate for long.
class MiniatureThrottle {
public:
    explicit MiniatureThrottle(int64_t budgetNs, int maxFramesPerDrawing = 8);

    // A frame of the stage has been shown: true when the miniature draws this one.
    bool Frame();
    // The miniature has been drawn, at this cost.
    void Drawn(int64_t costNs);
    // Stage frames per drawing of the miniature at the current cost, 1 to the maximum.
    int FramesPerDrawing() const;
    // The smoothed cost of one drawing; 0 before the first.
    int64_t TypicalCostNs() const { return m_cost; }

private:
    int64_t m_budget;
    int m_maxFrames;
    int64_t m_cost = 0;
    bool m_measured = false;
    int m_framesSinceDrawing = 0;
};

}  // namespace korvani
