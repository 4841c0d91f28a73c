#pragma once

#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;
class QTimer;

namespace korvani {

class ConsoleCommands;
class ConsoleOutcome;
class ConsoleStatus;
class MainWindow;
class StageMiniature;

// The operator's window on the laptop's screen while the stage fills the projector: the tier
// chooser, Start and Stop, every tier's progress, the last winners and the results, the stage's
// menu commands, a live miniature of the stage and the state of the record. It is a view of the
// stage: every action runs the operation the stage itself runs, in the same order, on the same
// event. It holds no event state of its own and must not outlive the stage.
class OperatorConsole final : public QWidget {
    Q_OBJECT
public:
    explicit OperatorConsole(MainWindow& stage, QWidget* parent = nullptr);
    ~OperatorConsole() override;

    ConsoleCommands& Commands() const { return *m_commands; }
    StageMiniature& Miniature() const { return *m_miniature; }
    ConsoleOutcome& Outcome() const { return *m_outcome; }
    ConsoleStatus& Status() const { return *m_status; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QWidget* CreateDrawControls();
    QWidget* CreateQuickCommands();
    QWidget* CreateScreenChooser();
    void ShowScreens();
    void ConnectStage();
    void TakeSpaceBar();

    void ShowTierList();
    void ShowChosenTier();
    void ShowDrawPhase();
    void ShowAutoStop();
    void StartOrStop();
    void RefreshEvent();

    MainWindow& m_stage;
    ConsoleCommands* m_commands = nullptr;
    ConsoleOutcome* m_outcome = nullptr;
    ConsoleStatus* m_status = nullptr;
    StageMiniature* m_miniature = nullptr;
    QComboBox* m_tiers = nullptr;
    QPushButton* m_startStop = nullptr;
    QLabel* m_perDraw = nullptr;
    QLabel* m_autoStop = nullptr;
    QTimer* m_countdown = nullptr;
    QComboBox* m_screens = nullptr;
};

}  // namespace korvani
