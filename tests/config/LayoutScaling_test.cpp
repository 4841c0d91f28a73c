/*
 * Checks the arithmetic that carries places, sizes and font heights from one screen size to
 * another. Two functions run as parameterised suites, where each row is a test of its own; the
 * others loop over local tables and stream the failing row. Rounding is not uniform: saved places
 * are floored, while design rectangles, fonts and sizes go to the nearest integer, so expected
 * numbers cannot be copied between tables.
 */
#include "config/LayoutScaling.h"

#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <string>

namespace korvani {
namespace {

// The place is a double so that a row can hold 1e300 or a NaN, and the saved size stays text
// because reading it is part of the test.
struct ScaleCase {
    double value;
    const char* savedScreen;  // as stored in weizhi
    int32_t currentScreen;
    int32_t expected;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ScaleCase.
void PrintTo(const ScaleCase& c, std::ostream* os) {
    *os << c.value << " on " << c.savedScreen << " to " << c.currentScreen;
}

class ScalePlaceTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ScalePlaceTest, ScalesASavedPlaceToTheCurrentScreen) {
    const ScaleCase& c = GetParam();
    // The saved text is turned into a size first, then the place is scaled and floored: -10 from
    // 1024 to 1280 is -12.5 and gives -13, and 465 from 1024 to 1920 is 871.875 and gives 871.
    EXPECT_EQ(ScalePlace(c.value, EffectiveSavedScreen(c.savedScreen, c.currentScreen), c.currentScreen),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ScalePlaceTest,
    ::testing::Values(
        // The quotient is stored before the product, so an unchanged screen can lose a pixel.
        ScaleCase{29, "800", 800, 28}, ScaleCase{116, "800", 800, 115}, ScaleCase{28, "800", 800, 28},
        ScaleCase{100, "1024", 1280, 125}, ScaleCase{-10, "1024", 1280, -13},
        ScaleCase{465, "1024", 1920, 871}, ScaleCase{190, "768", 1080, 267},
        // A fractional saved size is cut to an integer: 640 / 1280.9 would give 639.
        ScaleCase{640, "1280.9", 1280, 640},
        // Without a usable saved size the place comes back as saved on the current screen.
        ScaleCase{300, "", 800, 300}, ScaleCase{300, "0", 800, 300}, ScaleCase{300, "-1024", 800, 300},
        ScaleCase{300, "abc", 800, 300},
        // Absurd places neither overflow nor turn into garbage.
        ScaleCase{1e300, "800", 800, std::numeric_limits<int32_t>::max()},
        ScaleCase{-1e300, "800", 800, std::numeric_limits<int32_t>::min()},
        ScaleCase{std::numeric_limits<double>::quiet_NaN(), "800", 800, 0}));

struct ReachCase {
    int32_t place, extent, area, expected;
};
void PrintTo(const ReachCase& c, std::ostream* os) {
    *os << c.place << " size " << c.extent << " in " << c.area;
}

class KeepReachableTest : public ::testing::TestWithParam<ReachCase> {};

TEST_P(KeepReachableTest, LeavesPartOfTheElementOnTheStage) {
    const ReachCase& c = GetParam();
    EXPECT_EQ(KeepReachable(c.place, c.extent, c.area), c.expected);
}

// The part kept in is 16 pixels, or the whole extent if that is smaller. For extent 200 in area
// 1280 this allows places from 16 - 200 = -184 to 1280 - 16 = 1264.
INSTANTIATE_TEST_SUITE_P(
    Places, KeepReachableTest,
    ::testing::Values(ReachCase{100, 200, 1280, 100},     // inside: unchanged
                      ReachCase{-12, 200, 1280, -12},     // partly past the left edge: allowed
                      ReachCase{-184, 200, 1280, -184},   // 16 pixels still in
                      ReachCase{-185, 200, 1280, -184},   // wholly lost otherwise
                      ReachCase{1264, 200, 1280, 1264},   //
                      ReachCase{99999, 200, 1280, 1264},  //
                      ReachCase{-99999, 8, 1280, 0},      // a small element keeps all of itself in
                      ReachCase{5000, 0, 1280, 1280},     // a zero-height button row
                      ReachCase{50, 200, 0, 0}));

TEST(ScaleDesignRectTest, ScalesLeftsAndWidthsByTheWidthAndTopsAndHeightsByTheHeight) {
    struct Case {
        DesignRect design;
        int32_t width, height;
        DesignRect expected;
    };
    // The design space is 1000 by 760, so the first row comes back unchanged. On 1920 by 1080 a
    // left of 64 becomes 122.88, so 123, and a top of 340 becomes 483.2, so 483.
    const Case cases[] = {
        {{64, 340, 920, 70}, 1000, 760, {64, 340, 920, 70}},
        {{64, 340, 920, 70}, 1920, 1080, {123, 483, 1766, 99}},
        {{672, 272, 248, 240}, 3840, 2160, {2580, 773, 952, 682}},
        {{465, 190, 199, 70}, 1280, 800, {595, 200, 255, 74}},
        {{180, 704, 108, 30}, 800, 600, {144, 556, 86, 24}},
        {{-10, -20, 0, 0}, 2000, 1520, {-20, -40, 0, 0}},
        {{24, 20, 976, 90}, 0, -5, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleDesignRect(c.design, c.width, c.height), c.expected)
            << c.design.left << "," << c.design.top << " on " << c.width << "x" << c.height;
    }
}

TEST(ScaleDesignFontPointsTest, GrowsWithTheWindowHeightAndStaysVisible) {
    struct Case {
        double points;
        int32_t height;
        int32_t expected;
    };
    // Points scale by height / 760 and are held between 1 and 4096: 28 at 1080 is 39.8, so 40,
    // while 20 at height 1 would round to 0 and is lifted to 1.
    const Case cases[] = {{28, 760, 28}, {28, 1080, 40}, {28, 2160, 80}, {48, 800, 51}, {14, 600, 11},
                          {20, 1, 1},    {0, 1080, 1},   {-3, 1080, 1},  {28, 0, 1},    {1e300, 1080, 4096}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleDesignFontPoints(c.points, c.height), c.expected) << c.points << " at " << c.height;
    }
}

TEST(ScaleSizeTest, KeepsTheShareOfTheScreenAndAnUnchangedScreenExactly) {
    struct Case {
        int32_t value, saved, current, expected;
    };
    // Unlike ScalePlace, 29 on an unchanged 800 stays 29. A negative value gives 0, and a zero
    // saved or current size leaves the value as it is.
    const Case cases[] = {{270, 1920, 3840, 540}, {220, 1080, 2160, 440}, {220, 1080, 1080, 220},
                          {29, 800, 800, 29},     {270, 1920, 1280, 180}, {221, 1080, 2160, 442},
                          {100, 3, 2, 67},        {0, 1080, 2160, 0},     {-5, 1080, 2160, 0},
                          {270, 0, 1920, 270},    {270, 1920, 0, 270}};
    for (const Case& c : cases) {
        EXPECT_EQ(ScaleSize(c.value, c.saved, c.current), c.expected)
            << c.value << " from " << c.saved << " to " << c.current;
    }
}

}  // namespace
}  // namespace korvani
