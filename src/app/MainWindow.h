#pragma once

#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/AppContext.h"
#include "app/StageBackground.h"
#include "app/StageControls.h"
#include "draw/Event.h"

class QKeyEvent;

namespace korvani {

class AppearanceCommands;
class ImportCommands;
class LayoutEditor;
class ResultsHotKey;
class SettingsCommand;
class ShutdownFlow;
class StageScreens;
class StageDraw;
class StageMenu;
class StartUpSequence;

// The menu commands that would cover the stage or change the event: held while entries roll.
const QStringList& CommandsHeldDuringDraw();

// The stage the audience sees. Owns every control of the main window for the whole run; every
// control carries its control name as objectName. What the stage does lives in the classes it
// creates; the window makes the controls, wires them to those classes and forwards to them.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    explicit MainWindow(AppContext context);
    ~MainWindow() override;

    // The start-up sequence, run once after the window is created. Returns false when the program
    // has been told to end (the participant list is missing).
    bool RunStartUp();

    // The feedback of the system-wide hot key: F1 toggles the results viewer.
    void OnHotKey(int id);
    // What F1 opens and closes; `open` runs modally and returns when the viewer closes.
    void SetResultsViewer(std::function<void()> open, std::function<bool()> isOpen,
                          std::function<void()> close);

    // The event this stage shows; every operation that changes it goes through it.
    Event& GetEvent() { return m_event; }
    IniFile& Config() { return m_event.Config(); }
    SettingsModel& Settings() { return m_event.Settings(); }
    const ParticipantPool& Pool() const { return m_event.Pool(); }
    DrawState& Draw() { return m_event.State(); }
    const DrawRecords& Records() const { return m_event.Records(); }
    DrawCycle& Cycle() { return m_event.Cycle(); }

    // The draw's handlers: the tier chooser, Start (button or space bar), Stop (button or the
    // auto-stop timer), the frame timer and the end of the celebration.
    void SelectTier();
    void StartDraw();
    void StopDraw();
    void NextFrame();
    void FinishCelebration();
    const AppContext& Context() const { return m_context; }

    // The pop-up menu of the stage, whose table holds every item's handler.
    StageMenu& Menu() { return *m_controls.menu; }
    // Registers the handler of a menu item in the menu's table. The window registers its own
    // commands; the outcome commands and "软件初始化" are registered by their owners before the menu
    // is used.
    void SetMenuHook(const QString& item, std::function<void()> hook);
    void RunMenuCommand(const QString& item);

    // Which screen the audience watches, and the operator's console beside it.
    StageScreens& Screens() { return *m_screens; }

    // The close request (the close box and "退出"). Returns whether the window may close.
    bool CloseMainWindow();
    int HotKeyId() const;
    // Lets go of F1, so that a new copy of the program can take it.
    void ReleaseHotKey();

    // The chosen tier as the chooser shows it.
    QString ChooserText() const;
    // The chooser's items and which of them shows (-1: none).
    QStringList TierNames() const;
    int ChosenTierIndex() const;
    // Whether the chooser takes a choice now (not while a draw has its tier).
    bool TierChoiceOpen() const;
    // Chooses the tier at `index` of the chooser as the operator's pick in it does.
    void ChooseTier(int index);
    // The space bar as the stage takes it: true when the key was the bar.
    bool HandleSpaceKey(QKeyEvent* event);
    // Milliseconds until the auto-stop stops the draw; -1 when it is not counting.
    int AutoStopLeftMs() const;
    QString MainTitleText() const;
    // A forfeit has been booked: the tier line shows the new progress (GBK) and the stage clears its
    // winners.
    void ShowForfeitBooked(const std::string& progressText);
    // What the last operation could not bring to disk: the stage keeps a mark until it is saved,
    // and the operator is told the cause.
    void ShowUnsaved(const std::optional<SaveProblem>& problem);
    // Whether a command that would cover the stage or change the event must wait: entries roll.
    bool DrawRunning() const { return m_event.DrawRunning(); }

Q_SIGNALS:
    // Emitted at the end of every F1 handling with the viewer's new state.
    void HotKeyHandled(bool viewerOpen);
    // The tier chooser's list is open and takes the keyboard.
    void TierListShown();
    // A tier has been chosen and taken; its text as the chooser shows it.
    void TierChosen(const QString& tier);
    // Start has set the entries rolling.
    void DrawRolling();
    // A rolling frame has been put on the stage.
    void RollingFrameShown();
    // The final selection of a draw: how many winners it took, and whether they are on disk.
    void DrawBooked(int winners, bool saved);
    // Winners are on the stage: which page of how many, at what size and showing which entries.
    void WinnersPageShown(int page, int pages, int pixels, const QStringList& entries);
    // The fireworks of a draw have ended.
    void CelebrationOver();
    // The pop-up menu is open and takes the keyboard.
    void MenuShown();
    // A window of the stage's own commands (the password window, the import dialog) is up and takes
    // input.
    void DialogShown(const QString& title);
    // The settings panel has opened on the stage.
    void SettingsPanelShown();
    // A new participant list is in place with `entries` participants for the draw.
    void ListImported(qsizetype entries);
    // The draw may have moved to another phase: Start, Stop, a selection, the end of a celebration.
    void DrawPhaseChanged();
    // A forfeit has been booked.
    void ForfeitBooked();
    // The unsaved mark or the check code has been brought up to date with what is on disk.
    void SavedStateChanged();
    // The chooser has been filled with the named tiers again.
    void TierListFilled();
    // The chooser shows another of its items (-1: none), taken or not.
    void ChosenTierShown(int index);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();
    void CreateBehaviour();
    void ConnectControls();
    void RegisterMenuHandlers();
    void OfferMenu(QMouseEvent* event);

    AppContext m_context;
    Event m_event;
    StageBackground m_background{this};
    StageControls m_controls;

    // Declared after the event and the controls they use, so they go first.
    std::unique_ptr<LayoutEditor> m_layout;
    std::unique_ptr<StageDraw> m_draw;
    std::unique_ptr<AppearanceCommands> m_appearance;
    std::unique_ptr<SettingsCommand> m_settings;
    std::unique_ptr<ImportCommands> m_import;
    std::unique_ptr<ShutdownFlow> m_shutdown;
    std::unique_ptr<ResultsHotKey> m_hotKey;
    std::unique_ptr<StartUpSequence> m_startUp;
    // Last, so the console it owns goes first.
    std::unique_ptr<StageScreens> m_screens;
};

}  // namespace korvani
