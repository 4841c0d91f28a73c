/*
 * Checks how a list of screens and a saved choice lead to a plan that names one screen for the
 * stage and, where there is a second, one for the console. A table of cases covers the choice, and
 * a last test takes the text made by ScreenChoiceText back into PlanScreens. Results are positions
 * in the list as passed, so the order of the screens in a case matters.
 */
#include "config/ScreenChoice.h"

#include <gtest/gtest.h>

#include <ostream>

namespace korvani {
namespace {

// The last value marks the primary screen.
const ScreenFacts kLaptop{"eDP-1", 1366, 768, true};
const ScreenFacts kProjector{"HDMI-1", 1920, 1080, false};
const ScreenFacts kSideMonitor{"DP-2", 2560, 1440, false};

struct PlanCase {
    const char* what;
    std::vector<ScreenFacts> screens;
    const char* saved;
    // Also 0 for an empty list, so it is a usable index only when there are screens.
    size_t stage;
    std::optional<size_t> console;
};
// GoogleTest finds this function by the argument's type and prints the case by its description
// instead of its raw bytes.
void PrintTo(const PlanCase& c, std::ostream* os) {
    *os << c.what;
}

class PlanScreensTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanScreensTest, SplitsTheStageFromTheConsole) {
    const PlanCase& c = GetParam();
    const ScreenPlan plan = PlanScreens(c.screens, c.saved);
    EXPECT_EQ(plan.stage, c.stage);
    EXPECT_EQ(plan.console, c.console);
}

// A saved text that fits no screen exactly can still match by name or by size: HDMI-1 at 1280x720
// and HDMI-2 at 1920x1080 both win over the side monitor at index 1, which is taken when nothing
// matches.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlanScreensTest,
    ::testing::Values(
        PlanCase{"no screen at all", {}, "", 0, std::nullopt},
        PlanCase{"one screen keeps the stage alone", {kLaptop}, "HDMI-1 1920x1080", 0, std::nullopt},
        PlanCase{"the projector takes the stage", {kLaptop, kProjector}, "", 1, 0},
        PlanCase{"the primary listed second", {kProjector, kLaptop}, "", 0, 1},
        PlanCase{"a saved choice wins", {kLaptop, kProjector, kSideMonitor}, "DP-2 2560x1440", 2, 0},
        PlanCase{"a name holding spaces",
                 {kLaptop, {"Big Screen 2", 1920, 1080, false}, kProjector},
                 "Big Screen 2 1920x1080",
                 1,
                 0},
        PlanCase{"the same projector at another size",
                 {kLaptop, kSideMonitor, {"HDMI-1", 1280, 720, false}},
                 "HDMI-1 1920x1080",
                 2,
                 0},
        PlanCase{"the same projector on another port",
                 {kLaptop, kSideMonitor, {"HDMI-2", 1920, 1080, false}},
                 "HDMI-1 1920x1080",
                 2,
                 0},
        PlanCase{"a saved screen that is gone", {kLaptop, kSideMonitor}, "HDMI-1 1920x1080", 1, 0},
        PlanCase{"a damaged size is a bare name", {kLaptop, kSideMonitor, kProjector}, "HDMI-1 axb", 2, 0},
        PlanCase{"the stage chosen on the primary screen", {kLaptop, kProjector}, "eDP-1 1366x768", 0, 1},
        PlanCase{"every screen called primary", {kLaptop, {"HDMI-1", 1920, 1080, true}}, "", 1, 0}));

TEST(ScreenChoiceText, IsFoundAgainByPlanScreens) {
    const std::vector<ScreenFacts> screens{kLaptop, kSideMonitor, kProjector};
    EXPECT_EQ(ScreenChoiceText(kProjector), "HDMI-1 1920x1080");
    // The projector stands behind the side monitor, so the default choice would give 1; 2 shows
    // that the text was recognised.
    EXPECT_EQ(PlanScreens(screens, ScreenChoiceText(kProjector)).stage, 2U);
}

}  // namespace
}  // namespace korvani
