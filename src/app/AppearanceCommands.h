#pragma once

#include <QObject>
#include <QSize>
#include <optional>
#include <string>
#include <string_view>

#include "config/SettingsModel.h"

namespace korvani {

class Event;
class StageDraw;
struct AppContext;
struct StageControls;

// The pop-up menu's commands that dress the stage: titles, fonts and colours, the winner line's
// alignment, the background picture or colour, the background music and the window mode. Each
// change shows at once and is written to the configuration file at once. Also what the settings
// decide about the stage's looks when the program starts.
class AppearanceCommands final : public QObject {
    Q_OBJECT
public:
    AppearanceCommands(Event& event, const AppContext& context, const StageControls& controls,
                       const StageDraw& draw);
    ~AppearanceCommands() override;

    void ChangeMainTitle();
    void ChangeSubtitle();
    void ChangeLabelFont(FontTarget target);
    void SetWinnerAlignment(TextAlign align);
    void ChangeBackgroundPicture();
    void RemoveBackgroundPicture();
    void ChooseBackgroundColour();
    void ChangeBackgroundMusic();
    void SetMusicOn(bool on);
    void Minimise();
    void SetWindowMode(WindowMode mode);

    // The window as the settings' mode has it: framed at its saved size, or the whole screen.
    void ApplyWindowMode();
    // A window size kept from the last run in windowed mode.
    std::optional<QSize> SavedWindowSize() const;
    // Background colour, button heights, the picture's size, the chosen fonts, the tier hint and
    // the music tick from the loaded settings.
    void ApplySettingsToControls();
    // The winner line's alignment from the configuration.
    void ApplyWinnerAlignment();
    // Shows 底图.jpg as it stands; a missing or broken file shows the colour.
    void ShowBackgroundFile();
    // The window has just been shown: once the window manager has framed it, a framed window is
    // kept wholly on the screen.
    void WindowShown();

private:
    // Asks for a title stored under `key`; the bytes to store, or nothing when cancelled.
    std::optional<std::string> AskTitle(std::string_view key, const QString& prompt);
    void ShowAlignmentTick(TextAlign align);
    void ShowMusicTick();
    void ShowWindowModeTick();
    void KeepWindowOnScreen();

    Event& m_event;
    const AppContext& m_context;
    const StageControls& m_controls;
    const StageDraw& m_draw;
};

}  // namespace korvani
