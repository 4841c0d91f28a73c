#pragma once

#include <QObject>
#include <filesystem>
#include <functional>

namespace korvani {

class AppearanceCommands;
class Event;
class FileFingerprint;
class LayoutEditor;
class LoadingSplash;
class ResultsHotKey;
class StageDraw;
struct AppContext;
struct StageControls;

// The start-up of the main window, run once after the window is created: files recovered, the
// settings and the participant list loaded behind a splash, the stage laid out and dressed, an
// interrupted event offered to continue, and the run's record begun.
class StartUpSequence final : public QObject {
    Q_OBJECT
public:
    StartUpSequence(Event& event, const AppContext& context, const StageControls& controls,
                    AppearanceCommands& appearance, LayoutEditor& layout, StageDraw& draw,
                    ResultsHotKey& hotKey);
    ~StartUpSequence() override;

    // Returns false when the program has been told to end (the participant list is missing).
    bool RunStartUp();
    // Told once the settings are read and before the stage is sized: where the stage goes.
    void SetScreenChooser(std::function<void()> chooseScreen) { m_chooseScreen = std::move(chooseScreen); }

private:
    void LoadParticipants(LoadingSplash& splash, const std::filesystem::path& listPath);
    // Asks whether to continue an interrupted event and begins the run's record; the session line is
    // written once the list's fingerprint, taken on another thread, is known.
    void OfferResume(LoadingSplash& splash, FileFingerprint listFingerprint);
    void WriteSessionWhenReady();
    // The title file in the working folder has the last word on the main title.
    void ApplyTitleFile();

    Event& m_event;
    const AppContext& m_context;
    const StageControls& m_controls;
    AppearanceCommands& m_appearance;
    LayoutEditor& m_layout;
    StageDraw& m_draw;
    ResultsHotKey& m_hotKey;
    std::function<void()> m_chooseScreen;
};

}  // namespace korvani
