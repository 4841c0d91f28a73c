/*
 * Gives the fixed rule for a press on a stage element and works out where the rest of the button
 * group goes. The rules are data in one table built on first use, and lookups return pointers into
 * it, so callers share the same read-only rows. The placement is plain arithmetic and does not
 * consult the table.
 */
#include "config/DragRule.h"

#include <array>

namespace korvani {

namespace {

using E = StageElement;
using R = RaisedControl;
using C = DragRule::Companions;

// Rows are filled by position, so they must follow the field order of DragRule. A spare array slot
// would be value-initialised into a rule for the enum's zero value.
const std::array<DragRule, 10>& Rules() {
    static const std::array<DragRule, 10> rules = {{
        {E::MainTitle, true, E::MainTitle, C::None, {E::MainTitle}, {R::SettingsGroup}, false},
        {E::Subtitle, true, E::Subtitle, C::None, {E::Subtitle}, {R::SettingsGroup}, false},
        {E::Winner,
         true,
         E::Winner,
         C::None,
         {E::Winner},
         {R::SettingsGroup, R::TierChooser, R::StartButton, R::StopButton},
         false},
        {E::Congratulation,
         true,
         E::Congratulation,
         C::None,
         {E::Congratulation},
         {R::SettingsGroup, R::TierChooser},
         false},
        {E::TierHint, true, E::TierHint, C::None, {E::TierHint}, {}, false},
        {E::TierChooser, true, E::TierChooser, C::None, {E::TierChooser}, {}, false},
        {E::Progress, false, E::Progress, C::None, {E::Progress}, {}, false},
        {E::PrizePicture, false, E::PrizePicture, C::PrizeName, {E::PrizePicture}, {}, true},
        {E::StartButton,
         false,
         E::StartButton,
         C::ButtonGroup,
         {E::StartButton, E::StopButton, E::ButtonHandle},
         {},
         false},
        // The handle moves the start button, not itself; the group then gathers round it.
        {E::ButtonHandle,
         false,
         E::StartButton,
         C::ButtonGroup,
         {E::StartButton, E::StopButton, E::ButtonHandle},
         {},
         false},
    }};
    return rules;
}

}  // namespace

const DragRule* FindDragRule(StageElement element) {
    for (const DragRule& rule : Rules()) {
        if (rule.pressedOn == element) return &rule;
    }
    return nullptr;
}

ButtonGroupPlaces PlaceButtonGroup(int32_t startLeft, int32_t startTop, int32_t startWidth,
                                   int32_t stopWidth) {
    ButtonGroupPlaces places{};
    places.handleTop = startTop;
    places.handleLeft = startLeft + startWidth;
    places.stopTop = places.handleTop;
    // The right edges line up: a start button at left 100 and 80 wide puts the handle at 180, and
    // a stop button 60 wide at 120.
    places.stopLeft = places.handleLeft - stopWidth;
    return places;
}

}  // namespace korvani
