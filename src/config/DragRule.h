#pragma once

#include <cstdint>
#include <vector>

#include "config/SettingsKeys.h"

namespace korvani {

// Controls put on top of their siblings after a drag, so what the operator works with is not
// hidden behind what was moved.
enum class RaisedControl { SettingsGroup, TierChooser, StartButton, StopButton };

// What a left press on one movable element does. Focus goes to the start button first when
// focusFirst, whatever the modifiers; with Ctrl alone the target follows the pointer until the
// button is released, then the companions are placed, the left and top keys of `saved` are
// written in that order and `raised` are raised in that order. focusAfter gives the start button
// the focus after every left press (also one without Ctrl).
struct DragRule {
    enum class Companions { None, PrizeName, ButtonGroup };

    StageElement pressedOn;
    bool focusFirst;
    StageElement target;
    Companions companions;
    std::vector<StageElement> saved;
    std::vector<RaisedControl> raised;
    bool focusAfter;
};

// The rule for presses on `element`, or nullptr for an element that is not dragged by itself
// (the stop button moves only with its group).
const DragRule* FindDragRule(StageElement element);

// The start button, the stop button and the grab handle move as one: the handle at the start
// button's right edge, the stop button exactly over the start button.
struct ButtonGroupPlaces {
    int32_t handleLeft, handleTop, stopLeft, stopTop;
};
ButtonGroupPlaces PlaceButtonGroup(int32_t startLeft, int32_t startTop, int32_t startWidth,
                                   int32_t stopWidth);

}  // namespace korvani
