#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvani {

// What the program knows of one screen: the name the system gives it (UTF-8) and its size in
// pixels.
struct ScreenFacts {
    std::string name;
    int32_t width = 0;
    int32_t height = 0;
    bool primary = false;
};

// Where the stage and the operator's console go.
struct ScreenPlan {
    size_t stage = 0;
    // The console's screen; none with a single screen, where the stage is the only window.
    std::optional<size_t> console;
};

// How a chosen stage screen is kept in the configuration: "NAME WIDTHxHEIGHT" (UTF-8).
std::string ScreenChoiceText(const ScreenFacts& screen);

// Splits the stage's screen from the operator's. One screen (or none): the stage takes it and no
// console opens. Two or more: the stage goes where the operator last put it, found by name and size,
// else by name alone (the projector now runs at another size), else by size alone (the same projector
// on another port); without a saved choice, on the first screen that is not the primary one. The
// console takes the primary screen, or the first other one when the stage has the primary.
ScreenPlan PlanScreens(const std::vector<ScreenFacts>& screens, std::string_view savedChoice);

}  // namespace korvani
