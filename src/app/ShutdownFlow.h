#pragma once

#include <QString>

namespace korvani {

class Event;
class StageDraw;
struct AppContext;
struct StageControls;

// The close request (the close box and "退出"): saves the screen size, the layout and the masking
// settings, asks, and on OK saves the progress, archives the results log and ends the program.
// Winners the program's folder will not take are saved elsewhere first, or let go on the
// operator's word.
class ShutdownFlow {
public:
    ShutdownFlow(Event& event, const AppContext& context, const StageControls& controls, StageDraw& draw);

    // Returns whether the window may close.
    bool CloseMainWindow();

private:
    bool SaveUnsavedElsewhere();

    Event& m_event;
    const AppContext& m_context;
    const StageControls& m_controls;
    StageDraw& m_draw;
    bool m_closing = false;
};

}  // namespace korvani
