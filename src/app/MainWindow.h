#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

#include "app/AppContext.h"
#include "config/IniFile.h"
#include "config/SettingsModel.h"
#include "draw/DrawRecords.h"
#include "draw/DrawState.h"
#include "draw/ParticipantPool.h"

class QComboBox;
class QFrame;
class QKeyEvent;
class QTimer;

namespace korvani {

class DrawCycle;
class GlobalHotKey;
struct DrawEnd;
struct DrawMessage;
struct SelectionOutcome;
class LoadingSplash;
class PictureBox;
class PictureButton;
class TransparentLabel;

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

    IniFile& Config() { return m_config; }
    SettingsModel& Settings() { return m_settings; }
    ParticipantPool& Pool() { return m_pool; }
    DrawState& Draw() { return m_drawState; }
    const DrawRecords& Records() const { return m_records; }
    DrawCycle& Cycle() { return *m_cycle; }

    // The draw's handlers: the tier chooser, Start (button or space bar), Stop (button or the
    // auto-stop timer), the frame timer and the end of the celebration.
    void SelectTier();
    void StartDraw();
    void StopDraw();
    void NextFrame();
    void FinishCelebration();
    const AppContext& Context() const { return m_context; }
    int HotKeyId() const { return m_hotKeyId; }

Q_SIGNALS:
    // Emitted at the end of every F1 handling with the viewer's new state.
    void HotKeyHandled(bool viewerOpen);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    void ApplyWindowMode();
    std::optional<QSize> SavedWindowSize() const;
    void ApplySettingsToControls();
    void ApplyDefaultLayout();
    void ApplyWinnerAlignment();
    void ApplyTitleFile();
    void LoadParticipants(LoadingSplash& splash, const std::filesystem::path& listPath);
    void FillTierChooser();
    void RestoreLayout();
    void SetBackgroundPicture(const QImage& image);
    QSize OuterSize() const;
    void OfferResume(LoadingSplash& splash);
    QString ChooserText() const;
    bool HandleSpaceKey(QKeyEvent* event);
    void ShowDrawMessage(const DrawMessage& message);
    void ShowSelection(const SelectionOutcome& selection);
    void EndOfDraw(const DrawEnd& end);
    void WriteDrawFiles();
    void BeginCelebration();
    void EndCelebration();

    AppContext m_context;
    IniFile m_config;
    SettingsModel m_settings;
    ParticipantPool m_pool;
    DrawState m_drawState;
    DrawRecords m_records;
    std::unique_ptr<DrawCycle> m_cycle;

    TransparentLabel* m_mainTitle = nullptr;
    TransparentLabel* m_subtitle = nullptr;
    TransparentLabel* m_winnerLine = nullptr;
    TransparentLabel* m_congratulation = nullptr;
    PictureButton* m_startButton = nullptr;
    PictureButton* m_stopButton = nullptr;
    TransparentLabel* m_buttonHandle = nullptr;
    QComboBox* m_tierChooser = nullptr;
    TransparentLabel* m_tierHint = nullptr;
    TransparentLabel* m_progress = nullptr;
    PictureBox* m_prizePicture = nullptr;
    TransparentLabel* m_prizeName = nullptr;
    QFrame* m_settingsFrame = nullptr;
    QTimer* m_autoStopTimer = nullptr;
    QTimer* m_frameTimer = nullptr;
    QTimer* m_effectsTimer = nullptr;
    uint32_t m_nextFrameAt = 0;
    int32_t m_lastDrawBatch = 0;
    bool m_celebrating = false;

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
