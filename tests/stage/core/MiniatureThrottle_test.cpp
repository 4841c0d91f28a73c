#include "stage/MiniatureThrottle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvani {
namespace {

// Which of `frames` stage frames the miniature draws when every drawing costs `costNs`.
std::string Pattern(MiniatureThrottle& throttle, int frames, int64_t costNs) {
    std::string drawn;
    for (int i = 0; i < frames; ++i) {
        const bool draws = throttle.Frame();
        drawn += draws ? 'x' : '.';
        if (draws) throttle.Drawn(costNs);
    }
    return drawn;
}

TEST(MiniatureThrottleTest, AFrameDearerThanTheBudgetIsDrawnOnlyEveryFewFrames) {
    struct Case {
        int64_t costNs;
        const char* pattern;  // after the first drawing has been measured
        int framesPerDrawing;
    };
    constexpr int64_t kBudget = 2'000'000;
    const Case cases[] = {
        {0, "xxxxxxxx", 1},         {500'000, "xxxxxxxx", 1},
        {2'000'000, "xxxxxxxx", 1},  // exactly the budget still fits every frame
        {2'000'001, ".x.x.x.x", 2}, {3'900'000, ".x.x.x.x", 2},
        {5'000'000, "..x..x..", 3}, {100'000'000, ".......x", 8},  // never slower than the cap
    };
    for (const Case& c : cases) {
        MiniatureThrottle throttle(kBudget);
        ASSERT_TRUE(throttle.Frame()) << "the first frame is always drawn";
        throttle.Drawn(c.costNs);
        EXPECT_EQ(Pattern(throttle, 8, c.costNs), c.pattern) << c.costNs;
        EXPECT_EQ(throttle.FramesPerDrawing(), c.framesPerDrawing) << c.costNs;
        // Averaged over the frames it follows, a drawing stays within the budget unless capped.
        if (c.framesPerDrawing < 8) {
            EXPECT_LE(c.costNs / c.framesPerDrawing, kBudget) << c.costNs;
        }
    }
}

TEST(MiniatureThrottleTest, OneSlowDrawingIsForgottenWhenTheNextOnesAreCheap) {
    MiniatureThrottle throttle(2'000'000);
    throttle.Frame();
    throttle.Drawn(12'000'000);  // a cold glyph cache
    EXPECT_EQ(throttle.FramesPerDrawing(), 6);
    std::vector<int> rates;
    for (int drawing = 0; drawing < 12; ++drawing) {
        while (!throttle.Frame()) {
        }
        throttle.Drawn(1'000'000);
        rates.push_back(throttle.FramesPerDrawing());
    }
    // The rate climbs back, never dropping on the way, to every frame.
    for (size_t i = 1; i < rates.size(); ++i) EXPECT_LE(rates[i], rates[i - 1]);
    EXPECT_EQ(rates.back(), 1);
    EXPECT_GT(rates.front(), 1);
}

TEST(MiniatureThrottleTest, NegativeAndZeroInputsAreHarmless) {
    MiniatureThrottle throttle(0, 0);
    EXPECT_TRUE(throttle.Frame());
    throttle.Drawn(-5);
    EXPECT_EQ(throttle.TypicalCostNs(), 0);
    EXPECT_EQ(throttle.FramesPerDrawing(), 1);
    EXPECT_TRUE(throttle.Frame());
}

}  // namespace
}  // namespace korvani
