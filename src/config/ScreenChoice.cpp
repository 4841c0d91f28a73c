#include "config/ScreenChoice.h"

#include <charconv>

namespace korvani {

namespace {

struct SavedScreen {
    std::string_view name;
    int32_t width = 0;
    int32_t height = 0;
};

int32_t Number(std::string_view text) {
    int32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

// The name may hold spaces; the size follows the last one. A text without a size keeps only a
// name, so a hand-written "HDMI-1" still finds its screen.
SavedScreen ParseChoice(std::string_view text) {
    SavedScreen saved{text};
    const size_t space = text.rfind(' ');
    if (space == std::string_view::npos) return saved;
    const std::string_view size = text.substr(space + 1);
    const size_t x = size.find('x');
    if (x == std::string_view::npos) return saved;
    // A damaged size still leaves the name.
    const int32_t width = Number(size.substr(0, x));
    const int32_t height = Number(size.substr(x + 1));
    if (width <= 0 || height <= 0) return {text.substr(0, space)};
    return {text.substr(0, space), width, height};
}

template <typename Matches>
std::optional<size_t> FirstWhere(const std::vector<ScreenFacts>& screens, Matches matches) {
    for (size_t i = 0; i < screens.size(); ++i) {
        if (matches(screens[i])) return i;
    }
    return std::nullopt;
}

}  // namespace

std::string ScreenChoiceText(const ScreenFacts& screen) {
    return screen.name + ' ' + std::to_string(screen.width) + 'x' + std::to_string(screen.height);
}

ScreenPlan PlanScreens(const std::vector<ScreenFacts>& screens, std::string_view savedChoice) {
    if (screens.size() < 2) return {};
    const SavedScreen saved = ParseChoice(savedChoice);
    const bool sized = saved.width > 0;
    std::optional<size_t> stage;
    if (!saved.name.empty() || sized) {
        stage = FirstWhere(screens, [&](const ScreenFacts& s) {
            return s.name == saved.name && s.width == saved.width && s.height == saved.height;
        });
        if (!stage && !saved.name.empty())
            stage = FirstWhere(screens, [&](const ScreenFacts& s) { return s.name == saved.name; });
        if (!stage && sized) {
            stage = FirstWhere(screens, [&](const ScreenFacts& s) {
                return !s.primary && s.width == saved.width && s.height == saved.height;
            });
        }
    }
    if (!stage) stage = FirstWhere(screens, [](const ScreenFacts& s) { return !s.primary; });
    // A list that marks every screen primary still gets a stage apart from the console.
    if (!stage) stage = 1;
    ScreenPlan plan{*stage, FirstWhere(screens, [](const ScreenFacts& s) { return s.primary; })};
    if (!plan.console || *plan.console == plan.stage) plan.console = plan.stage == 0 ? 1 : 0;
    return plan;
}

}  // namespace korvani
