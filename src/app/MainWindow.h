#pragma once

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/AppContext.h"
#include "config/SettingsKeys.h"
#include "draw/Event.h"

class QComboBox;
class QFrame;
class QKeyEvent;
class QTimer;

namespace korvani {

class DrawCycle;
class EffectsWindow;
class GlobalHotKey;
struct DrawEnd;
struct DrawMessage;
struct SelectionOutcome;
class LoadingSplash;
class OutcomeCommands;
class StageMenu;
struct DragRule;
class PictureBox;
class SettingsPanel;
struct SettingsPanelHooks;
class PictureButton;
class TransparentLabel;
class WinnerLine;

// The menu commands that would cover the stage or change the event: held while entries roll.
const QStringList& CommandsHeldDuringDraw();

// The stage the audience sees. Owns every control of the main window for the whole run; every
// control carries its control name as objectName.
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

    // The pop-up menu of the stage. Its commands that belong to other windows ("奖项设置",
    // "查看中奖结果", "导出中奖结果", "查看未中奖名单", "当前某中奖人放弃", "软件初始化") run the hook
    // set for their item text; without one they do nothing.
    StageMenu& Menu() { return *m_menu; }
    void SetMenuHook(const QString& item, std::function<void()> hook);
    void RunMenuCommand(const QString& item);

    // The close request (the close box and "退出"): saves the screen size, the layout and the
    // masking settings, asks, and on OK saves the progress, archives the results log and ends the
    // program. Returns whether the window may close.
    bool CloseMainWindow();
    bool SaveUnsavedElsewhere();
    int HotKeyId() const { return m_hotKeyId; }
    // Lets go of F1, so that a new copy of the program can take it.
    void ReleaseHotKey();

    // The chosen tier as the chooser shows it.
    QString ChooserText() const;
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
    // A rolling frame has been put on the stage.
    void RollingFrameShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void CreateControls();

    // The stage's pop-up menu and the Ctrl-drags of its elements (LayoutDrag.cpp).
    void SetUpStageInput();
    QWidget* ElementWidget(StageElement element) const;
    void OfferMenu(QMouseEvent* event);
    void PopupMenu(const QPoint& globalPos);
    void BeginDragPress(const DragRule& rule, bool moving);
    void FinishDrag(const DragRule& rule);

    // The appearance commands of the pop-up menu (Appearance.cpp).
    void ChangeMainTitle();
    void ChangeSubtitle();
    void ChangeLabelFont(FontTarget target);
    void SetWinnerAlignment(TextAlign align);
    void ShowAlignmentTick(TextAlign align);
    void ChangeBackgroundPicture();
    void RemoveBackgroundPicture();
    void ChooseBackgroundColour();
    void ChangeBackgroundMusic();
    void SetMusicOn(bool on);
    void ShowMusicTick();
    void SetWindowMode(WindowMode mode);
    void ShowWindowModeTick();
    void ApplyWindowMode();
    std::optional<QSize> SavedWindowSize() const;
    void ApplySettingsToControls();
    void ApplyDefaultLayout();
    // The stage's free part for the winners and the sample of entries a draw may roll
    // (StageLayout.cpp).
    void PrepareWinnerLine();
    QStringList RollingSample() const;
    void KeepWindowOnScreen();
    void ApplyWinnerAlignment();
    void ApplyTitleFile();
    void LoadParticipants(LoadingSplash& splash, const std::filesystem::path& listPath);
    void FillTierChooser();
    SettingsPanelHooks PanelHooks();
    void OpenSettings();
    // "导入名单…" and "导出为Excel…" (ImportFlow.cpp).
    void ImportParticipantList();
    void ExportWinnersToExcel();
    void RestoreLayout();
    void SetBackgroundPicture(const QImage& image);
    QSize OuterSize() const;
    // Asks whether to continue an interrupted event and begins the run's record; the session line is
    // written once the list's fingerprint, taken on another thread, is known.
    void OfferResume(LoadingSplash& splash, FileFingerprint listFingerprint);
    void WriteSessionWhenReady();
    void ShowWarning(const QString& text);
    void UpdateUnsavedMark();
    bool HandleSpaceKey(QKeyEvent* event);
    void ShowDrawMessage(const DrawMessage& message);
    void ShowSelection(const SelectionOutcome& selection);
    void EndOfDraw(const DrawEnd& end);
    void BeginCelebration(int32_t effectsMs);
    void EndCelebration();

    AppContext m_context;
    Event m_event;

    TransparentLabel* m_mainTitle = nullptr;
    TransparentLabel* m_subtitle = nullptr;
    TransparentLabel* m_winnerLine = nullptr;
    WinnerLine* m_winnerRows = nullptr;  // the winner line itself, as the grid that lays out its rows
    TransparentLabel* m_congratulation = nullptr;
    PictureButton* m_startButton = nullptr;
    PictureButton* m_stopButton = nullptr;
    TransparentLabel* m_buttonHandle = nullptr;
    QComboBox* m_tierChooser = nullptr;
    TransparentLabel* m_tierHint = nullptr;
    TransparentLabel* m_progress = nullptr;
    PictureBox* m_prizePicture = nullptr;
    TransparentLabel* m_unsavedMark = nullptr;  // shown while winners are not on disk
    QTimer* m_retrySaveTimer = nullptr;
    // A message that would cover the winners waits until the celebration is over.
    std::optional<DrawMessage> m_messageAfterCelebration;
    TransparentLabel* m_prizeName = nullptr;
    SettingsPanel* m_settingsFrame = nullptr;
    StageMenu* m_menu = nullptr;
    QHash<QString, std::function<void()>> m_menuHooks;
    bool m_closing = false;
    QTimer* m_autoStopTimer = nullptr;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_effectsTimer = nullptr;
    uint32_t m_nextFrameAt = 0;
    int32_t m_lastDrawBatch = 0;
    EffectsWindow* m_effects = nullptr;  // the fireworks over the stage while they play

    QColor m_backgroundColour{255, 0, 0};
    QImage m_backgroundImage;
    QPixmap m_scaledBackground;  // the picture stretched to the current size, made once per size

    std::unique_ptr<GlobalHotKey> m_hotKey;
    int m_hotKeyId = -1;
    int m_viewerToggle = 0;
    std::function<void()> m_openViewer;
    std::function<bool()> m_viewerIsOpen;
    std::function<void()> m_closeViewer;
};

}  // namespace korvani
